// The page pack that the program embeds: "KIVPAGE1", a little-endian u32
// count, then per file a u32 path length, the path, a u32 stream length and
// the file as one Brotli stream. Read by app/src/window/asset_table.cc.
import { brotliCompressSync, constants } from 'node:zlib';

export function writePack(files) {
  const parts = [Buffer.from('KIVPAGE1', 'latin1'), u32(files.length)];
  for (const { path, bytes } of files) {
    const stream = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    });
    const name = Buffer.from(path, 'utf8');
    parts.push(u32(name.length), name, u32(stream.length), stream);
  }
  return Buffer.concat(parts);
}

function u32(n) {
  const b = Buffer.alloc(4);
  b.writeUInt32LE(n);
  return b;
}
