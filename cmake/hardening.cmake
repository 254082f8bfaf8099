# Hardening flags of the release builds (QEBPL_HARDENING).
