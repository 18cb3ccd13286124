#!/usr/bin/env python3
"""Reference run of the weather program, written apart from the C++ code.

Usage: reference_run.py STATION_DIR OUTPUT_DIR
Reads MRVNRUN.DAT and the station files of STATION_DIR and writes the .DLY,
.OUT and .WP1 files it expects into OUTPUT_DIR. Single precision is
emulated by rounding through struct.pack("f") at every store. It walks the
calendar by month lengths instead of the search routines and reads only
plain records (no slash, no empty items); it makes the golden files of
testdata/small_station.
"""
import math
import struct
import sys
import os


def f(x):
    """Round a double to float32 (ties to even), 0.0 below the normal range."""
    y = struct.unpack('f', struct.pack('f', x))[0]
    if y != 0.0 and abs(y) < 1.1754943508222875e-38:
        return 0.0
    return y


def parse_free(text):
    """Lines of the file (CR before LF dropped, 0x1A line ends)."""
    lines = []
    for raw in text.split('\n'):
        if raw.endswith('\r'):
            raw = raw[:-1]
        if raw == '\x1a':
            break
        lines.append(raw)
    if text.endswith('\n'):
        lines.pop()
    return lines


class Reader:
    def __init__(self, text):
        self.lines = parse_free(text)
        self.i = 0

    def read(self, n, year=True):
        """Returns (ok, year, values); None values where not reached."""
        if self.i >= len(self.lines):
            return False, None, None
        toks = []
        need = n + (1 if year else 0)
        while len(toks) < need:
            if self.i >= len(self.lines):
                return False, None, None
            line = self.lines[self.i]
            self.i += 1
            line = line.replace(',', ' ').replace('\t', ' ')
            if '/' in line:
                raise NotImplementedError
            toks += line.split()
        toks = toks[:need]
        y = int(toks[0]) if year else None
        vals = [f(float(t.replace('D', 'E').replace('d', 'e'))) for t in toks[(1 if year else 0):]]
        return True, y, vals


C = lambda x: f(x)  # single constant widened

SEEDS = [748932582, 1985072130, 1631331038]
CUM = [0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366]


def aunif(seeds, s):
    x = seeds[s - 1]
    k = int(x / 127773)
    x = 16807 * (x - 127773 * k) - 2836 * k
    if x < 0:
        x += 2147483647
    assert -2**31 <= x < 2**31
    seeds[s - 1] = x
    return f(x * 4.656612875e-10)


def adstn(u1, u2):
    return f(math.sqrt(-2.0 * math.log(u1)) * math.cos(C(6.283185) * u2))


def fixed(v, w, d):
    s = '%.*f' % (d, v)
    if s.startswith('-') and set(s[1:]) <= set('0.'):
        s = s[1:]
    if len(s) > w:
        if s.startswith('0.'):
            s = s[1:]
        elif s.startswith('-0.'):
            s = '-' + s[2:]
    if len(s) > w:
        return '*' * w
    return s.rjust(w)


def integer(v, w):
    s = str(v)
    return '*' * w if len(s) > w else s.rjust(w)


def main(d):
    name = open(os.path.join(d, 'MRVNRUN.DAT')).read().split('\n')[0].rstrip('\r')[:8].ljust(8)
    if name[7] == ' ':
        st = name.rstrip(' ')
        name = ' ' * (8 - len(st)) + st
    stem = os.path.join(d, name.strip())
    rd = lambda e: Reader(open(stem + e, newline='').read())
    out, wp1, dly = [], [], []
    hdr = [' ' * 10 + '     '.join(['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'])]
    out += [''] + hdr
    wp1 += [name, ' ' * 8]
    ext = rd('.EXT')
    _, _, emax = ext.read(12, False)
    _, _, emin = ext.read(12, False)
    tmx, tmn = rd('.TMX'), rd('.TMN')
    TX, TN, PC = [], [], []
    cnt = [0] * 12
    sx = [0.0] * 12
    sn = [0.0] * 12
    while True:
        ok, y, vx = tmx.read(12)
        if not ok:
            break
        ok2, _, vn = tmn.read(12)
        assert ok2
        TX.append(vx)
        TN.append(vn)
        for m in range(12):
            if vx[m] > 900.0 or vn[m] > 900.0:
                continue
            sx[m] = f(sx[m] + vx[m])
            sn[m] = f(sn[m] + vn[m])
            cnt[m] += 1
    mx, mn, spx, spn = [0.0] * 12, [0.0] * 12, [0.0] * 12, [0.0] * 12
    for m in range(12):
        mx[m] = f(sx[m] / f(cnt[m]))
        mn[m] = f(sn[m] / f(cnt[m]))
        if emax[m] > 900.0 or emin[m] > 900.0:
            spx[m] = f(C(5.8) - C(0.09) * mx[m])
            if spx[m] < C(0.5):
                spx[m] = C(0.5)
            spn[m] = f(C(5.2) - C(0.13) * mn[m])
            if spn[m] < C(0.5):
                spn[m] = C(0.5)
        else:
            spx[m] = f((emax[m] - mx[m]) * C(0.33))
            spn[m] = f((mn[m] - emin[m]) * C(0.33))
    row = lambda lab, vals: ' ' + lab.rjust(4) + ''.join(fixed(v, 8, 2) for v in vals)
    out += [row(' TMX', mx), row(' TMN', mn), row('SDTX', spx), row('SDTN', spn)]
    wtd = rd('.WTD')
    sw = [0.0] * 12
    k = 0
    while True:
        ok, _, vw = wtd.read(12)
        if not ok:
            break
        k += 1
        for m in range(12):
            sw[m] = f(sw[m] + vw[m])
    wd = [f(sw[m] / f(k)) for m in range(12)]
    out.append(row('WTDA', wd))
    pcp = rd('.PCP')
    sp = [0.0] * 12
    ann = []
    first = None
    while True:
        ok, y, vp = pcp.read(12)
        if not ok:
            break
        if first is None:
            first = y
        PC.append(vp)
        a = 0.0
        for m in range(12):
            sp[m] = f(sp[m] + vp[m])
            a = f(a + vp[m])
        ann.append(a)
    ny = len(PC)
    p1, p2, rpw, wfr = [0.0] * 12, [0.0] * 12, [0.0] * 12, [0.0] * 12
    for m in range(12):
        mp = f(sp[m] / f(ny))
        D = f(CUM[m + 1] - CUM[m])
        p1[m] = f((wd[m] + C(0.0001)) * C(0.75) / D)
        p2[m] = f((C(1.0) - C(0.75)) + p1[m])
        rpw[m] = f(mp / (wd[m] + C(0.01)))
        wfr[m] = f(wd[m] / D)
    # ---- simulation
    seeds = list(SEEDS)
    state = [1]
    prev = [0.0, 0.0]
    carried = [aunif(seeds, 2)]
    out += ['', '', '   YR  MO   PCPI      PCPS      TMXI      TMXS      TMNI      TMNS']
    z12 = lambda: [0.0] * 12
    A = dict(days=z12(), xs=z12(), ns=z12(), rs=z12(), xq=z12(), nq=z12(), rq=z12(), rc=z12(), w=z12(), wd=[0] * 12, ww=[0] * 12)
    prevwet = [0]
    rain = [0.0] * 31
    tx = [0.0] * 31
    tn = [0.0] * 31

    def wrwd(dd, M):
        u = aunif(seeds, 1)
        t = f(1.0 - u)
        P = (p1 if state[0] == 1 else p2)[M - 1]
        if P + C(0.001) >= t:
            v = aunif(seeds, 3)
            a = -math.log(v)
            rain[dd - 1] = f(math.pow(a, C(1.3)) * rpw[M - 1])
            state[0] = 2
        else:
            rain[dd - 1] = 0.0
            state[0] = 1

    def wgn(M, dd):
        h = f((mx[M - 1] - mn[M - 1]) * C(0.5))
        dm = f(h * wfr[M - 1] + mx[M - 1])
        if rain[dd - 1] > 0.0:
            dm = f(dm - h)
        u1 = aunif(seeds, 2)
        u2 = aunif(seeds, 2)
        u3 = aunif(seeds, 2)
        z1 = adstn(carried[0], u1)
        z2 = adstn(u1, u2)
        carried[0] = u3
        inn = [[C(0.767), C(0.0)], [C(0.304), C(0.692)]]
        per = [[C(0.594), C(0.076)], [C(0.454), C(0.261)]]
        res = [0.0, 0.0]
        for i in range(2):
            e = f(inn[i][0] * z1)
            e = f(inn[i][1] * z2 + e)
            q = f(per[i][0] * prev[0])
            q = f(per[i][1] * prev[1] + q)
            res[i] = f(e + q)
        prev[:] = res
        return res, dm

    def wtair(M, dd, res, dm):
        x = f(spx[M - 1] * res[0] + dm)
        n = f(spn[M - 1] * res[1] + mn[M - 1])
        if n > x:
            n = f(x - C(0.2) * abs(x))
        tx[dd - 1] = x
        tn[dd - 1] = n

    DIM = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    year = first
    for ry in range(ny):
        leap = ((year % 4 == 0) if year % 100 != 0 else (year % 400 == 0))
        lf = 0 if leap else 1
        ndays = 366 - lf
        # explicit calendar rather than the search routines
        months = []
        for M in range(1, 13):
            L = DIM[M - 1] - (lf if M == 2 else 0)
            months.append((M, L))
        obsp = PC[ry]
        obsx = TX[ry] if ry < len(TX) else [0.0] * 12
        obsn = TN[ry] if ry < len(TN) else [0.0] * 12
        total_days = 0
        for M, L in months:
            mr = 0.0
            msx = 0.0
            msn = 0.0
            for dd in range(1, L + 1):
                total_days += 1
                rain[dd - 1] = 0.0
                if obsp[M - 1] > C(0.01):
                    wrwd(dd, M)
                mr = f(mr + rain[dd - 1])
                res, dm = wgn(M, dd)
                wtair(M, dd, res, dm)
                msx = f(msx + tx[dd - 1])
                msn = f(msn + tn[dd - 1])
            # month end
            A['days'][M - 1] = f(A['days'][M - 1] + L)
            if obsp[M - 1] >= C(0.01):
                while mr <= C(0.01):
                    mr = 0.0
                    for kk in range(1, L + 1):
                        wrwd(kk, M)
                        mr = f(mr + rain[kk - 1])
                fac = f(obsp[M - 1] / mr)
                for kk in range(L):
                    rain[kk] = f(fac * rain[kk])
            Lf = f(L)
            if obsx[M - 1] >= C(900.0) or obsn[M - 1] >= C(900.0):
                sh, ra = C(1.0), C(1.0)
            else:
                sh = f(obsx[M - 1] - msx / Lf)
                den = msx - msn
                ra = f((obsx[M - 1] - obsn[M - 1]) * Lf / den) if den != 0 else 1.0
            ax = an = ar = 0.0
            for kk in range(L):
                dr = f(tx[kk] - tn[kk])
                tx[kk] = f(sh + tx[kk])
                tn[kk] = f(tx[kk] - ra * dr)
                ax = f(ax + tx[kk])
                an = f(an + tn[kk])
                m0 = M - 1
                A['xq'][m0] = f(A['xq'][m0] + tx[kk] * tx[kk])
                A['nq'][m0] = f(A['nq'][m0] + tn[kk] * tn[kk])
                if rain[kk] > C(0.00001):
                    ar = f(ar + rain[kk])
                    if prevwet[0] == 0:
                        A['wd'][m0] += 1
                    else:
                        A['ww'][m0] += 1
                    prevwet[0] = 1
                    sq = f(rain[kk] * rain[kk])
                    A['rq'][m0] = f(A['rq'][m0] + sq)
                    A['rc'][m0] = f(A['rc'][m0] + sq * rain[kk])
                    A['w'][m0] = f(A['w'][m0] + 1.0)
                else:
                    rain[kk] = 0.0
                    prevwet[0] = 0
                flag = '*****' if tn[kk] > tx[kk] else '     '
                dly.append('  ' + integer(year, 4) + integer(M, 4) + integer(kk + 1, 4) + ' ' * 6 +
                           fixed(tx[kk], 6, 2) + fixed(tn[kk], 6, 2) + fixed(rain[kk], 6, 1) + flag)
            m0 = M - 1
            A['xs'][m0] = f(A['xs'][m0] + ax)
            A['ns'][m0] = f(A['ns'][m0] + an)
            A['rs'][m0] = f(A['rs'][m0] + ar)
            ax = f(ax / Lf)
            an = f(an / Lf)
            out.append(' ' + integer(year, 4) + integer(M, 4) + ''.join(
                fixed(v, 10, 3) for v in [obsp[m0], ar, obsx[m0], ax, obsn[m0], an]))
        assert total_days == ndays
        out.append(' ' + integer(year, 4) + fixed(ann[ry], 10, 1))
        year += 1
    # finish
    yrs = f(ny)
    R = {k: [0.0] * 12 for k in ['sdx', 'mx', 'sdn', 'mn', 'sdrf', 'skrf', 'pwd', 'pww', 'prcp', 'dayp']}
    tiny = C(1e-10)
    for J in range(12):
        n = A['days'][J]
        w = A['w'][J]
        R['sdx'][J] = f(math.sqrt((A['xq'][J] - A['xs'][J] * A['xs'][J] / n) / (n - 1.0) + tiny))
        R['mx'][J] = f(A['xs'][J] / n)
        R['sdn'][J] = f(math.sqrt((A['nq'][J] - A['ns'][J] * A['ns'][J] / n) / (n - 1.0) + tiny))
        R['mn'][J] = f(A['ns'][J] / n)
        if A['rs'][J] > 0:
            rs = A['rs'][J]
            sd = f(math.sqrt((A['rq'][J] - rs * rs / w) / (w - 1.0) + tiny))
            R['sdrf'][J] = sd
            R['skrf'][J] = f((A['rc'][J] * w * w - 3.0 * w * rs * A['rq'][J] + 2 * rs ** 3) /
                             ((w - 2.0) * (w - 1.0) * w * sd ** 3))
        R['pwd'][J] = f(f(A['wd'][J]) / (n - w))
        R['pww'][J] = f(f(A['ww'][J]) / (w + tiny))
        R['prcp'][J] = f(A['rs'][J] / yrs)
        R['dayp'][J] = f(w / yrs)
    out += [''] + hdr
    out += [row('WTDA', R['dayp']), row(' PCP', R['prcp']), row('SDPC', R['sdrf']),
            row(' TMX', R['mx']), row('SDTX', R['sdx']), row(' TMN', R['mn']), row('SDTN', R['sdn'])]
    prow = lambda vals, dec, lab: ''.join(fixed(v, 6, dec) for v in vals) + ' ' + lab.rjust(4)
    wp1 += [prow(R['mx'], 2, 'TMX'), prow(R['mn'], 2, 'TMN'), prow(R['sdx'], 2, 'SDMX'),
            prow(R['sdn'], 2, 'SDMN'), prow(R['prcp'], 2, 'PRCP'), prow(R['sdrf'], 2, 'SDRF'),
            prow(R['skrf'], 3, 'SKRF'), prow(R['pwd'], 3, 'PW|D'), prow(R['pww'], 3, 'PW|W'),
            prow(R['dayp'], 2, 'DAYP')] + [' ' * 8] * 5
    enc = lambda recs: ''.join(r + '\r\n' for r in recs)
    outdir = sys.argv[2]
    for ext, recs in (('.DLY', dly), ('.OUT', out), ('.WP1', wp1)):
        with open(os.path.join(outdir, name.strip() + ext), 'w', newline='') as fh:
            fh.write(enc(recs))


if __name__ == '__main__':
    main(sys.argv[1])
