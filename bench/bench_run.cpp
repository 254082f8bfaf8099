// Times a program the way the benchmark needs it: its standard output goes to
// /dev/null or through a pipe into `cat >/dev/null`, it runs once to warm the
// page cache and then a number of times, and the median wall time of the
// whole run (the pipe's reader included) and the largest peak resident set
// of the program are printed.
//
//   bench_run RUNS null|pipe PROGRAM [ARG...]
//
// prints "SECONDS KIB": the median wall time and the peak resident set size
// in KiB, as the kernel reports it for the program (ru_maxrss). The
// program's standard error goes to a file, shown only when it fails: the
// warnings of a damaged workfile (the random codes of codes.wf cut lines)
// would fill the table's terminal and time the terminal too.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct RunResult {
  double seconds = 0;
  long maxRssKib = 0;
};

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Starts `argv` with `in`, `out` and `err` as its standard input, output and
// error.
pid_t spawn(char* const* argv, int in, int out, int err, int closeInChild) {
  const pid_t pid = fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    if (closeInChild >= 0) {
      close(closeInChild);
    }
    if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(err, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execvp(argv[0], argv);
    _exit(127);
  }
  return pid;
}

// Waits for `pid`; a failed exit ends the benchmark, since its figures
// would not be those of a complete run, after what it wrote to `errors`.
rusage waitFor(pid_t pid, const char* name, int errors) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    fail("wait4");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    char first[4096];  // what it said first: its reason
    const ssize_t got = pread(errors, first, sizeof first, 0);
    if (got > 0) {
      static_cast<void>(std::fwrite(first, 1, static_cast<std::size_t>(got), stderr));
    }
    static_cast<void>(std::fprintf(stderr, "bench_run: %s did not exit with status 0\n", name));
    std::exit(2);
  }
  return usage;
}

RunResult runOnce(char* const* argv, bool pipeSink, int devNull, int errors) {
  RunResult result;
  if (ftruncate(errors, 0) != 0 || lseek(errors, 0, SEEK_SET) != 0) {
    fail("ftruncate");
  }
  const double start = now();
  if (pipeSink) {
    int ends[2];
    if (pipe(ends) != 0) {
      fail("pipe");
    }
    char cat[] = "cat";
    char* catArgv[] = {cat, nullptr};
    const pid_t reader = spawn(catArgv, ends[0], devNull, STDERR_FILENO, ends[1]);
    const pid_t writer = spawn(argv, devNull, ends[1], errors, ends[0]);
    close(ends[0]);
    close(ends[1]);
    result.maxRssKib = waitFor(writer, argv[0], errors).ru_maxrss;
    waitFor(reader, "cat", errors);
  } else {
    const pid_t writer = spawn(argv, devNull, devNull, errors, -1);
    result.maxRssKib = waitFor(writer, argv[0], errors).ru_maxrss;
  }
  result.seconds = now() - start;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[2], "null") != 0 && std::strcmp(argv[2], "pipe") != 0)) {
    static_cast<void>(std::fputs("usage: bench_run RUNS null|pipe PROGRAM [ARG...]\n", stderr));
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const bool pipeSink = std::strcmp(argv[2], "pipe") == 0;
  char* const* program = argv + 3;
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull < 0) {
    fail("/dev/null");
  }
  std::FILE* const errorFile = std::tmpfile();
  if (errorFile == nullptr) {
    fail("tmpfile");
  }
  const int errors = fileno(errorFile);

  RunResult warmUp = runOnce(program, pipeSink, devNull, errors);
  std::vector<double> seconds;
  long maxRssKib = warmUp.maxRssKib;
  for (int i = 0; i < runs; ++i) {
    const RunResult r = runOnce(program, pipeSink, devNull, errors);
    seconds.push_back(r.seconds);
    maxRssKib = std::max(maxRssKib, r.maxRssKib);
  }
  std::sort(seconds.begin(), seconds.end());
  const std::size_t mid = seconds.size() / 2;
  const double median =
      seconds.size() % 2 == 1 ? seconds[mid] : (seconds[mid - 1] + seconds[mid]) / 2;
  std::printf("%.6f %ld\n", median, maxRssKib);
  return 0;
}
