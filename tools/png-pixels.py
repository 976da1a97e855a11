#!/usr/bin/env python3
"""Prints the SHA-256 of a PNG's decoded pixels and its size, so two files with the same
picture compare equal whatever compression wrote them. Handles the 8-bit RGBA and RGB PNGs
the game writes (no interlacing); anything else exits 2 with one line."""
import hashlib
import struct
import sys
import zlib


def pixels(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
        pos += 12 + length
    if not header:
        raise ValueError('no IHDR')
    width, height, depth, colour, _, _, interlace = header
    channels = {6: 4, 2: 3}.get(colour)
    if depth != 8 or not channels or interlace:
        raise ValueError(f'depth {depth}, colour type {colour}, interlace {interlace}: not handled')
    raw = zlib.decompress(b''.join(idat))
    stride, bpp = width * channels, channels
    out, prev, at = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up, corner = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + pred) & 255
        out += row
        prev = row
    return width, height, bytes(out)


def main():
    status = 0
    for path in sys.argv[1:]:
        try:
            w, h, px = pixels(path)
            print(f'{hashlib.sha256(px).hexdigest()}  {w}x{h}  {path}')
        except (OSError, ValueError, zlib.error) as e:
            print(f'png-pixels: {path}: {e}', file=sys.stderr)
            status = 2
    return status


if __name__ == '__main__':
    sys.exit(main())
