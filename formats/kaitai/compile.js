// Compiles a Kaitai Struct description with the compiler pinned in
// package.json: node compile.js DESCRIPTION.ksy LANGUAGE OUTPUT_DIR
// writes the generated files into OUTPUT_DIR and names each on standard
// output; a description the compiler refuses fails with its message.
"use strict";
const fs = require("fs");
const path = require("path");
const yaml = require("js-yaml");
const KaitaiStructCompiler = require("kaitai-struct-compiler");

async function main(args) {
  if (args.length !== 3) {
    throw new Error("usage: node compile.js DESCRIPTION.ksy LANGUAGE OUTPUT_DIR");
  }
  const [description, language, outputDir] = args;
  const compiler = new KaitaiStructCompiler();
  if (!compiler.languages.includes(language)) {
    throw new Error(`${language} is none of ${compiler.languages.join(", ")}`);
  }
  const ksy = yaml.load(fs.readFileSync(description, "utf8"));
  const files = await compiler.compile(language, ksy, null, false);
  fs.mkdirSync(outputDir, { recursive: true });
  for (const [name, text] of Object.entries(files)) {
    fs.writeFileSync(path.join(outputDir, name), text);
    console.log(path.join(outputDir, name));
  }
}

main(process.argv.slice(2)).catch((error) => {
  // The compiler rejects with a list of problems or an exception of its own.
  const text = Array.isArray(error) ? error.map(String).join("\n") : String(error.message ?? error);
  console.error(`compile.js: ${text}`);
  process.exit(1);
});
