#!/usr/bin/env python3
"""Independent check of header-array files: reads the framing and every record layout
with the standard library only and confirms that lengths, counts, records-to-come,
bounds and positions agree with each other and with the header's sizes.

Usage: check_har_layout.py FILE...   (exit code 0 when every file is sound, 1 otherwise)
"""
import struct
import sys


class LayoutError(Exception):
    pass


def i32(b, at):
    return struct.unpack_from('<i', b, at)[0]


def i64(b, at):
    return struct.unpack_from('<q', b, at)[0]


def framed_records(data):
    """(position, payload) of every record; the 4-byte length before and after must agree."""
    out, at = [], 0
    while at < len(data):
        if at + 4 > len(data):
            raise LayoutError(f'byte {at + 1}: truncated length field')
        n = i32(data, at)
        if n < 0 or at + 8 + n > len(data):
            raise LayoutError(f'byte {at + 1}: record length {n} runs past the end of the file')
        if i32(data, at + 4 + n) != n:
            raise LayoutError(f'byte {at + 1}: leading and trailing lengths differ')
        out.append((at + 1, data[at + 4:at + 4 + n]))
        at += 8 + n
    return out


def product(sizes):
    p = 1
    for s in sizes:
        p *= s
    return p


class Header:
    def __init__(self, name, records):
        self.name, self.records, self.k = name, records, 0

    def fail(self, msg):
        pos = self.records[min(self.k, len(self.records) - 1)][0]
        raise LayoutError(f"header '{self.name}', record at byte {pos}: {msg}")

    def next(self):
        if self.k >= len(self.records):
            self.fail('header ends early')
        body = self.records[self.k][1]
        self.k += 1
        return body

    def expect(self, cond, msg):
        if not cond:
            self.k -= 1
            self.fail(msg)

    def blank(self, body, n):
        self.expect(body[:n] == b' ' * n, 'blank field is not blank')

    def countdown(self, rtc, expected):
        self.expect(rtc == expected, f'records to come {rtc}, expected {expected}')


def check_1c(h, total_expected=None, strlen=None):
    """A 1C sequence; returns its strings' total."""
    rtc_prev, got, total = None, 0, None
    while True:
        b = h.next()
        h.expect(len(b) >= 16, 'short 1C record')
        h.blank(b, 4)
        rtc, tot, n = i32(b, 4), i32(b, 8), i32(b, 12)
        if rtc_prev is not None:
            h.countdown(rtc, rtc_prev - 1)
        h.expect(n >= 0 and tot >= 0, 'negative count')
        total = tot if total is None else total
        h.expect(tot == total, 'total changes within the sequence')
        if strlen is not None:
            h.expect(len(b) == 16 + n * strlen, f'1C length {len(b)} != 16 + {n}*{strlen}')
            if rtc > 1:
                h.expect(n == min(total, max(1, 29996 // max(strlen, 1))), '1C record not full')
        got += n
        rtc_prev = rtc
        if rtc == 1:
            break
        h.expect(rtc > 1, 'records to come below 1')
    h.expect(got == total, f'1C holds {got} strings, total says {total}')
    if total_expected is not None:
        h.expect(total == total_expected, f'1C total {total}, header says {total_expected}')
    return total


def check_blocks(h, d1, d2):
    rtc_prev, got = None, 0
    while True:
        b = h.next()
        h.expect(len(b) >= 32, 'short block record')
        h.blank(b, 4)
        rtc = i32(b, 4)
        if rtc_prev is not None:
            h.countdown(rtc, rtc_prev - 1)
        h.expect((i32(b, 8), i32(b, 12)) == (d1, d2), 'block sizes differ from the main record')
        f1, l1, f2, l2 = (i32(b, 16 + 4 * j) for j in range(4))
        if d1 * d2 == 0:
            n = 0
        else:
            h.expect(1 <= f1 <= l1 <= d1 and 1 <= f2 <= l2 <= d2, 'block bounds outside the sizes')
            # Elements from (f1, f2) to (l1, l2) in array order.
            n = ((l2 - 1) * d1 + l1) - ((f2 - 1) * d1 + f1) + 1
            h.expect((f2 - 1) * d1 + f1 == got + 1, 'block does not continue the previous one')
        h.expect(len(b) == 32 + 4 * n, f'block length {len(b)} != 32 + 4*{n}')
        got += n
        rtc_prev = rtc
        if rtc == 1:
            break
        h.expect(rtc > 1, 'records to come below 1')
    h.expect(got == d1 * d2, f'blocks hold {got} values of {d1 * d2}')


def check_slabs(h, sizes):
    b = h.next()
    h.expect(len(b) == 40, f'first slab record length {len(b)} != 40')
    h.blank(b, 4)
    rtc = i32(b, 4)
    h.expect(i32(b, 8) == 7 and [i32(b, 12 + 4 * j) for j in range(7)] == sizes,
             'slab sizes differ from the main record')
    h.expect(rtc >= 3 and rtc % 2 == 1, f'first slab record: records to come {rtc}')
    total, got = product(sizes), 0
    for _ in range((rtc - 1) // 2):
        bnd = h.next()
        h.expect(len(bnd) == 64, 'bounds record length != 64')
        h.blank(bnd, 4)
        h.countdown(i32(bnd, 4), rtc - 1)
        lims = [(i32(bnd, 8 + 8 * j), i32(bnd, 12 + 8 * j)) for j in range(7)]
        n = product(max(0, l - f + 1) for f, l in lims)
        if total > 0:
            h.expect(all(1 <= f <= l <= s for (f, l), s in zip(lims, sizes)), 'slab bounds outside the sizes')
        else:
            n = 0
        val = h.next()
        h.expect(len(val) == 8 + 4 * n, f'values record length {len(val)} != 8 + 4*{n}')
        h.blank(val, 4)
        h.countdown(i32(val, 4), rtc - 2)
        rtc -= 2
        got += n
    h.expect(got == total, f'slabs hold {got} values of {total}')


def check_sparse_v1(h, sizes):
    b = h.next()
    h.expect(len(b) == 96, f'first sparse record length {len(b)} != 96')
    h.blank(b, 4)
    t = i32(b, 4)
    h.expect((i32(b, 8), i32(b, 12)) == (4, 4) and b[16:96] == b' ' * 80, 'sparse first record fields')
    total, got, last, rtc_prev = product(sizes), 0, 0, None
    while True:
        d = h.next()
        h.expect(len(d) >= 16, 'short sparse record')
        h.blank(d, 4)
        rtc, tt, n = i32(d, 4), i32(d, 8), i32(d, 12)
        if rtc_prev is not None:
            h.countdown(rtc, rtc_prev - 1)
        h.expect(tt == t and n >= 0, 'sparse counts')
        h.expect(len(d) == 16 + 8 * n, f'sparse length {len(d)} != 16 + 8*{n}')
        for j in range(n):
            p = i32(d, 16 + 4 * j)
            h.expect(last < p <= total, f'sparse position {p} out of order or range')
            last = p
        got += n
        rtc_prev = rtc
        if rtc == 1:
            break
        h.expect(rtc > 1, 'records to come below 1')
    h.expect(got == t, f'sparse records hold {got} entries, header says {t}')


def check_setel(h):
    b = h.next()
    h.expect(len(b) >= 36, 'short set and element record')
    h.blank(b, 4)
    k, m = i32(b, 4), i32(b, 12)
    h.expect(m >= 0 and len(b) >= 36 + 17 * m, 'set and element record too short for its arguments')
    e = i32(b, 32 + 17 * m)
    h.expect(len(b) == 36 + 17 * m + 12 * e, f'set and element length {len(b)} != 36 + 17*{m} + 12*{e}')
    status = b[32 + 12 * m:32 + 13 * m]
    h.expect(all(c in b'kue' for c in status), 'bad argument status')
    h.expect(status.count(b'e') == e, 'e differs from the number of element arguments')
    for _ in range(k):
        check_1c(h, strlen=12)


def check_v1(h, main):
    code, storage = main[4:6], main[6:10]
    h.expect(len(main) >= 84, 'short main record')
    nd = i32(main, 80)
    h.expect(len(main) == 84 + 4 * nd, f'main record length {len(main)} != 84 + 4*{nd}')
    sizes = [i32(main, 84 + 4 * j) for j in range(nd)]
    h.expect(all(s >= 0 for s in sizes), 'negative size')
    if code in (b'1C', b'2I', b'2R'):
        h.expect(nd == 2 and storage == b'FULL', f'{code.decode()} needs 2 sizes and FULL storage')
        if code == b'1C':
            check_1c(h, total_expected=sizes[0], strlen=sizes[1])
        else:
            check_blocks(h, sizes[0], sizes[1])
    else:
        h.expect(nd == 7 and storage in (b'FULL', b'SPSE'), f'{code.decode()} needs 7 sizes')
        if code == b'RE':
            check_setel(h)
        (check_slabs if storage == b'FULL' else check_sparse_v1)(h, sizes)


def check_v3_data(h, dtype, sparse, dims, strlen):
    total = product(dims)
    w = {'i': 4, 'r': 4, 'l': 4, 'd': 8, 'q': 8}.get(dtype)
    rtc_prev, got, last = None, 0, 0
    while True:
        b = h.next()
        h.expect(len(b) >= 32, 'short data record')
        h.blank(b, 8)
        rtc, n, first = i64(b, 8), i64(b, 16), i64(b, 24)
        if rtc_prev is not None:
            h.countdown(rtc, rtc_prev - 1)
        h.expect(n >= 0 and first == got + 1, f'first entry {first}, expected {got + 1}')
        at = 32
        if sparse:
            for j in range(n):
                p = i64(b, 32 + 8 * j)
                h.expect(last < p <= total, f'sparse position {p} out of order or range')
                last = p
            at += 8 * n
        if dtype == 'c':
            for _ in range(n):
                h.expect(at + 4 <= len(b), 'string length field past the record')
                sl = i32(b, at)
                h.expect(0 <= sl <= strlen, f'stored string length {sl} above {strlen}')
                at += 4 + sl
            h.expect(at == len(b), f'character record length {len(b)}, fields take {at}')
        else:
            h.expect(len(b) == at + n * w, f'data record length {len(b)} != {at} + {n}*{w}')
        got += n
        rtc_prev = rtc
        if rtc == 1:
            break
        h.expect(rtc > 1, 'records to come below 1')
    if not sparse:
        h.expect(got == total, f'full data hold {got} values of {total}')
    else:
        h.expect(got <= total, 'more sparse entries than elements')


def check_v3(h, main):
    h.expect(len(main) == 84 and i32(main, 80) == 0, 'version-3 main record')
    while True:
        name = h.next()
        h.expect(len(name) == 8, f'subheader name record length {len(name)} != 8')
        h.blank(name, 4)
        sub = name[4:8]
        if sub == b'END ':
            break
        meta = h.next()
        h.expect(len(meta) >= 28, 'short meta record')
        h.blank(meta, 8)
        dtype, storage, count = chr(meta[8]), meta[10:14], i32(meta, 24)
        h.expect(dtype in 'cirdlqv' and storage in (b'FULL', b'SPSE'), 'meta type or storage')
        h.expect(count >= 0 and len(meta) == 28 + 4 * count, f'meta length {len(meta)} != 28 + 4*{count}')
        ints = [i32(meta, 28 + 4 * j) for j in range(count)]
        strlen = 0
        if dtype == 'c':
            h.expect(count >= 1, 'character meta record without string length')
            strlen, ints = ints[0], ints[1:]
        h.expect(all(s >= 0 for s in ints) and strlen >= 0, 'negative size')
        fr = h.next()
        h.expect(len(fr) >= 12, 'short friends record')
        h.blank(fr, 8)
        h.expect(len(fr) == 12 + 4 * i32(fr, 8), 'friends record length')
        if dtype != 'v':
            check_v3_data(h, dtype, storage == b'SPSE', ints, strlen)


def check_file(path):
    with open(path, 'rb') as f:
        data = f.read()
    records = framed_records(data)
    headers, start = [], None
    for j, (_, body) in enumerate(records):
        if len(body) == 4:
            if start is not None:
                headers.append(records[start:j])
            start = j
        elif start is None:
            raise LayoutError(f'byte {records[j][0]}: file does not begin with a header name record')
    if start is not None:
        headers.append(records[start:])
    for recs in headers:
        h = Header(recs[0][1].decode('latin1').rstrip(), recs)
        h.k = 1
        main = h.next()
        h.expect(len(main) >= 10, 'short main record')
        code = main[4:6]
        if code in (b'V3', b'V4'):
            check_v3(h, main)
        elif code in (b'1C', b'2I', b'2R', b'RE', b'RL'):
            check_v1(h, main)
        else:
            h.expect(False, f'unknown type code {code!r}')
        if h.k != len(recs):
            h.k += 1
            h.fail('records left over after the data')
    return len(headers)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ok = True
    for path in argv[1:]:
        try:
            n = check_file(path)
            print(f'{path}: {n} headers, layout sound')
        except (LayoutError, struct.error, OSError) as err:
            print(f'{path}: {err}', file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
