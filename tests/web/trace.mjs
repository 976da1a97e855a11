// A seeded autoplayed game's trace, with what background work's timing decides taken out and
// the run's folders named alike, as tools/compare-autoplay-traces.sh compares two builds.
import zlib from "node:zlib";

export function normalise(lines) {
  const out = [];
  for (let line of lines) {
    line = line
      .replace(/\/tmp\/cupcake-kitchen-[A-Za-z0-9]{6}/g, "DATA")
      .replace(/\[[^\]"]*\/shots\//g, "[SHOTS/")
      .replace(/\[[^\]"]*\/assets\//g, "[ASSETS/")
      .replace(/^(\{"ev":"log","level":"[a-z]+",)"t":[-0-9.e+]+,("tag":"HTTP",)/, '$1"t":"background",$2');
    if (/"tag":"ASSETS","text":"\[(ASSETS|DATA)\/[^\]"]*\] loaded, /.test(line)) continue;
    out.push(line);
  }
  return out;
}

/// The first line where two traces differ, or -1.
export function firstDifference(a, b) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; ++i) if (a[i] !== b[i]) return i;
  return -1;
}

/// An 8-bit RGBA or RGB PNG (not interlaced) as {width, height, rgba}.
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === "IHDR") {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (type !== 6 && type !== 2))
        throw new Error("unsupported PNG");
    } else if (kind === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const pix = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? pix[y * stride + x - bpp] : 0;
      const b = y > 0 ? pix[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? pix[(y - 1) * stride + x - bpp] : 0;
      let v = row[x];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      pix[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = pix[i * bpp]; rgba[i * 4 + 1] = pix[i * bpp + 1]; rgba[i * 4 + 2] = pix[i * bpp + 2];
    rgba[i * 4 + 3] = bpp === 4 ? pix[i * bpp + 3] : 255;
  }
  return {width, height, rgba};
}

/// The largest difference of one channel between two pictures of the same size (Infinity
/// when the sizes differ).
export function maxChannelDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let max = 0;
  for (let i = 0; i < a.rgba.length; ++i) max = Math.max(max, Math.abs(a.rgba[i] - b.rgba[i]));
  return max;
}
