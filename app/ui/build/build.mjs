// Builds the companion page: bundles src/ with esbuild into content-hashed
// scripts and styles (the page script, its style sheet, the chunks it loads
// on demand), writes index.html naming them, copies the images and fonts
// under /bundled/, and with --pack writes the page pack the program embeds.
//
//   node build/build.mjs --out DIR [--pack FILE] [--site-base URL] [--crown PNG]
//                        [--sample-layouts JSON]
import * as esbuild from 'esbuild';
import { cpSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { fontFaceRules, fontFiles } from './fonts.mjs';
import { writePack } from './pack.mjs';

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { values: args } = parseArgs({
  options: {
    out: { type: 'string' },
    pack: { type: 'string' },
    'site-base': { type: 'string', default: 'https://kiv.quorlen.example' },
    crown: { type: 'string', default: join(uiDir, '..', '..', 'ui', 'src', 'mascot.png') },
    // The built-in layouts as JSON (kivtool layouts), for the preview.
    'sample-layouts': { type: 'string' },
  },
});
if (!args.out) {
  console.error('Usage: node build/build.mjs --out DIR [--pack FILE] [--site-base URL] [--crown PNG]');
  process.exit(2);
}
const out = resolve(args.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'assets'), { recursive: true });

const fonts = fontFiles(uiDir);

// Modules the build makes: `@import "kiv:font-faces";` in the styles
// becomes the generated faces, and the preview's `kiv:sample-layouts` the
// built-in layouts.
const layouts = args['sample-layouts'] ? readFileSync(args['sample-layouts'], 'utf8') : '[]';
const generated = {
  'font-faces': { contents: fontFaceRules(fonts), loader: 'css' },
  'sample-layouts': { contents: `export const sampleLayouts = ${layouts};`, loader: 'js' },
};
const generatedPlugin = {
  name: 'kiv-generated',
  setup(build) {
    build.onResolve({ filter: /^kiv:/ }, ({ path }) => ({ path: path.slice(4), namespace: 'kiv' }));
    build.onLoad({ filter: /.*/, namespace: 'kiv' }, ({ path }) => generated[path]);
  },
};

const result = await esbuild.build({
  absWorkingDir: uiDir,
  entryPoints: { index: 'src/index.js' },
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'chrome120',
  minify: true,
  legalComments: 'none',
  outdir: join(out, 'assets'),
  entryNames: '[name]-[hash]',
  chunkNames: '[name]-[hash]',
  assetNames: '[name]-[hash]',
  // Fonts and images are served from /bundled/ as they are.
  external: ['/bundled/*'],
  define: { __KIV_SITE_BASE__: JSON.stringify(args['site-base']) },
  plugins: [generatedPlugin],
  metafile: true,
  logLevel: 'warning',
});

// The entry's script and its style sheet, as the page names them.
const [script, entry] = Object.entries(result.metafile.outputs).find(([, o]) => o.entryPoint === 'src/index.js');
const served = (file) => '/' + relative(out, resolve(uiDir, file)).split('\\').join('/');
const html = readFileSync(join(uiDir, 'index.html'), 'utf8')
  .replace('%SCRIPT%', served(script))
  .replace('%STYLES%', served(entry.cssBundle));
writeFileSync(join(out, 'index.html'), html);

mkdirSync(join(out, 'bundled', 'fonts'), { recursive: true });
mkdirSync(join(out, 'bundled', 'ui-fonts'), { recursive: true });
cpSync(join(uiDir, 'bundled', 'KivLogo.png'), join(out, 'bundled', 'KivLogo.png'));
cpSync(args.crown, join(out, 'bundled', 'KivCrown.png'));
for (const font of fonts) cpSync(font.source, join(out, font.path));

if (args.pack) {
  const files = listFiles(out).map((file) => ({ path: '/' + relative(out, file).split('\\').join('/'), bytes: readFileSync(file) }));
  files.sort((a, b) => (a.path < b.path ? -1 : 1));
  mkdirSync(dirname(resolve(args.pack)), { recursive: true });
  writeFileSync(args.pack, writePack(files));
}

function listFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? listFiles(path) : [path];
  });
}
