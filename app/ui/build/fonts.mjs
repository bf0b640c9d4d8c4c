// The faces that travel with the page: woff2 files of @fontsource packages
// (OFL), Bengali and Latin subsets, copied under /bundled/ and declared by
// the generated @font-face rules. Kalpurush and Siyam Rupali are in no
// package we can take, so they are not carried.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// family, package, source file pattern, destination pattern, weight, style
const faces = [
  ['Figtree', '@fontsource-variable/figtree', 'figtree-{s}-wght-normal', 'ui-fonts/Figtree-{s}', '300 900', 'normal', ['latin']],
  ['EB Garamond', '@fontsource-variable/eb-garamond', 'eb-garamond-{s}-wght-normal', 'ui-fonts/EBGaramond-{s}', '400 800', 'normal', ['latin']],
  ['EB Garamond', '@fontsource-variable/eb-garamond', 'eb-garamond-{s}-wght-italic', 'ui-fonts/EBGaramond-Italic-{s}', '400 800', 'italic', ['latin']],
  ['Google Sans Code', '@fontsource-variable/google-sans-code', 'google-sans-code-{s}-wght-normal', 'ui-fonts/GoogleSansCode-{s}', '300 800', 'normal', ['latin']],
  ...[[300, 'Light'], [400, 'Regular'], [500, 'Medium'], [600, 'SemiBold'], [700, 'Bold']].map(([weight, name]) =>
    ['Hind Siliguri', '@fontsource/hind-siliguri', `hind-siliguri-{s}-${weight}-normal`, `fonts/HindSiliguri-${name}-{s}`, String(weight), 'normal', ['bengali', 'latin']]),
  ['Tiro Bangla', '@fontsource/tiro-bangla', 'tiro-bangla-{s}-400-normal', 'fonts/TiroBangla-Regular-{s}', '400', 'normal', ['bengali', 'latin']],
  ['Tiro Bangla', '@fontsource/tiro-bangla', 'tiro-bangla-{s}-400-italic', 'fonts/TiroBangla-Italic-{s}', '400', 'italic', ['bengali', 'latin']],
  ['Noto Sans Bengali', '@fontsource-variable/noto-sans-bengali', 'noto-sans-bengali-{s}-wght-normal', 'fonts/NotoSansBengali-{s}', '100 900', 'normal', ['bengali', 'latin']],
  ['Baloo Da 2', '@fontsource-variable/baloo-da-2', 'baloo-da-2-{s}-wght-normal', 'fonts/BalooDa2-{s}', '400 800', 'normal', ['bengali', 'latin']],
];

// Every font file: { family, source, path (under /bundled/), weight, style, range }.
export function fontFiles(uiDir) {
  const out = [];
  for (const [family, pkg, source, dest, weight, style, subsets] of faces) {
    const ranges = JSON.parse(readFileSync(join(uiDir, 'node_modules', pkg, 'unicode.json'), 'utf8'));
    for (const subset of subsets) {
      out.push({
        family,
        source: join(uiDir, 'node_modules', pkg, 'files', source.replace('{s}', subset) + '.woff2'),
        path: '/bundled/' + dest.replace('{s}', subset) + '.woff2',
        weight,
        style,
        range: ranges[subset],
      });
    }
  }
  return out;
}

export function fontFaceRules(files) {
  return files
    .map((f) => `@font-face{font-family:"${f.family}";font-style:${f.style};font-weight:${f.weight};` +
      `font-display:swap;src:url("${f.path}") format("woff2");unicode-range:${f.range}}`)
    .join('\n');
}
