#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into corpus/<target>/seed-*.

Seeds are small, well-formed examples of what each target reads, so that the
fuzzer starts from the paths real input takes. Reproducers of faults found
(corpus/<target>/repro-*) are kept by hand and never rewritten here. Run it
again after changing a target's input layout."""
import datetime
import gzip
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def gbk(text):
    return text.encode("gbk")


# -- the wire
def header(serial, wtype, body_len, flags=0, session=0x77):
    return (struct.pack(">HHIHIHIHIIIBI", 0x0158, 0x0210, serial, wtype, body_len, 0, 0, 0, 0, 0, 0, flags, session)
            + bytes(11))


def message(serial, wtype, body, flags=0):
    return header(serial, wtype, len(body), flags) + body


def fixed(text, width):
    b = gbk(text)[:width]
    return b + bytes(width - len(b))


def bundle(entries):
    out = b""
    for name, data in entries:
        out += fixed(name, 512) + struct.pack("<I", len(data)) + data
    return out


def group_chunk(package, number=1, chunks=1):
    return struct.pack("<iiiii", 1, 0, len(package), chunks, number) + struct.pack("<i", len(package)) + package


def stream_input(options, cuts, stream):
    return bytes([options, len(cuts)]) + b"".join(struct.pack("<H", c) for c in cuts) + stream


login_ok = message(0, 11003, fixed("登录成功", 200) + struct.pack(">III", 0, 0, 1), flags=2)
login_refused = message(0, 11003, fixed("版本太旧", 200) + struct.pack(">III", 0, 1, 0), flags=3)
server_time = message(1, 11100, struct.pack(">iii", 20240105, 93001, 20240105))
push = message(0, 11123, struct.pack(">ii", 1000002, 93002) + bytes(4084))
data_reply = message(2, 11010, bytes(range(64)))
ring_reply = message(300, 11122, bytes(200))
package = gzip.compress(bundle([("a.BLK", struct.pack("<ii", 600000, 1000002)), ("Sub\\b.BIL", b"")]), mtime=0)
group = message(20081424, 11260, group_chunk(package))
job_reply = message(5, 11004, struct.pack(">i", 2) + fixed("浦发银行", 8) + bytes(40))
package_reply = message(6, 11251, struct.pack(">i", 0) + fixed("", 20) + fixed("", 20) + struct.pack(">iii", 12, 0, 12)
                        + b"package-data")
exright_reply = message(7, 11259, gbk("600000,2010-05-06,1.5,8.2,0.3,2\r\n"))
everything = login_ok + server_time + push + data_reply + ring_reply + group + job_reply + package_reply + exright_reply
put("quote_stream", "login", stream_input(0, [], login_ok + server_time))
put("quote_stream", "refused", stream_input(0, [7], login_refused))
put("quote_stream", "split", stream_input(0, [1, 49, 50, 3000], everything))
put("quote_stream", "ring", stream_input(3, [100, 20], everything))
put("quote_stream", "group", stream_input(0, [], group))
put("quote_stream", "bad-length", stream_input(0, [], header(2, 11010, 9000)))
# A good time reply, then one with a date outside the calendar and a time past the day's end.
put("quote_stream", "time-out-of-calendar",
    stream_input(0, [], login_ok + message(1, 11100, struct.pack(">iii", 20240105, 235959, 20240105))
                 + message(1, 11100, struct.pack(">iii", 0x7FFFFFFF, 240001, 0x7FFFFFFF))))

# -- local files
def goods_record(market, code, name):
    rec = bytes([market]) + struct.pack("<i", code) + fixed(name, 8) + struct.pack("<66f", *[i * 0.5 for i in range(66)])
    rec += struct.pack("<ffffi", 1234.5, 678.25, 0.321, 4.5, 20100331)
    rec += gbk("主营业务").ljust(100, b" ") + gbk("观望").ljust(256, b" ")
    assert len(rec) == 653
    return rec


put("stock_list", "two", struct.pack("<h", 2) + goods_record(0, 600000, "浦发银行") + goods_record(1, 2, "万科Ａ"))
put("stock_list", "cut", struct.pack("<h", 3) + goods_record(0, 1, "上证指数")[:400])
put("stock_list", "edge-code", struct.pack("<h", 1) + goods_record(1, 2146483647, "X"))


def bar(date, close, pre=0):
    return struct.pack("<10i4f", date, close - 100, close + 200, close - 300, close, close * 10, 1000, pre, 0, 0,
                       0, 0, 0, 0)


day_bars = b"".join(bar(20100500 + d, 10000 + d * 50, 10000) for d in range(1, 8))
put("bar_file", "week", struct.pack("<I", 20100507) + bytes([1]) + struct.pack("<hh", 0, 50) + bytes([0])
    + struct.pack("<H", 56) + bar(20100508, 10400) + day_bars)
put("bar_file", "dated", struct.pack("<I", 20100507) + bytes([2]) + struct.pack("<hh", 2, 3) + bytes([1])
    + struct.pack("<ii", 20100502, 20100506) + struct.pack("<H", 0) + day_bars)
# a day file cut inside its last record, as a broken download left it
put("bar_file", "cut-record", struct.pack("<I", 20100507) + bytes([1]) + struct.pack("<hh", 0, -1) + bytes([0])
    + struct.pack("<H", 0) + day_bars + bar(20100508, 10400)[:30])
minute_bars = b"".join(bar(5061000 + m * 5, 10000 + m) for m in range(6)) + bar(12311500, 9000)
put("minute_file", "new-year", struct.pack("<I", 20100105) + bytes([5]) + struct.pack("<H", 56)
    + bar(1050935, 9100) + minute_bars)
put("minute_file", "same-day", struct.pack("<I", 20100506) + bytes([1]) + struct.pack("<H", 112)
    + bar(5061000, 1) + bar(5061030, 2) + minute_bars)
# a minute file whose last record is torn: its whole records read
put("minute_file", "torn", struct.pack("<I", 20100506) + bytes([1]) + struct.pack("<H", 56)
    + bar(5061100, 3) + minute_bars + bar(5061130, 4)[:20])
index_extra = struct.pack("<10i4f", 20100506, 2800000, 2850000, 2790000, 2830000, 5000, 900, 0,
                          300 + 200 * 1024 + 5 * 1048576, 0, 0, 0, 0, 0)
put("index_file", "day", struct.pack("<I", 20100507) + bytes([1]) + struct.pack("<hhi", 700, 50, 20100506)
    + day_bars + index_extra)
put("index_file", "minute", struct.pack("<I", 20100506) + bytes([0]) + struct.pack("<hhi", 1, 2, 5061000)
    + minute_bars)


def big_bill(date, time, amount, direction):
    return struct.pack("<iiiiifb3x", date, time, 1000002, 100, 200, amount, direction)


bills = b"".join(big_bill(20100501 + i % 3, 93000 + i, 1.5 * i, 1 if i % 2 else -1) for i in range(6))
put("big_order_file", "days", struct.pack("<I", 20100506) + struct.pack("<H", 28) + big_bill(20100506, 100000, 9, 1)
    + bills)
put("big_order_file", "cut", struct.pack("<I", 20100506) + struct.pack("<H", 0) + bills[:-5])
review = b"".join(struct.pack("<ii", 20100506, 93000 + i) + bytes(4076) for i in range(2))
put("review_file", "two", struct.pack("<I", 20100506) + struct.pack("<ii", 20100506, 93100) + bytes(4076) + review)
put("review_file", "odd", struct.pack("<I", 20100506) + bytes(4084) + review[:5000])
exrights = b"".join(struct.pack("<10i", 600000 + i, 20080612 + i, 300, 200, 5500, 150, 0, 0, 0, 0) for i in range(3))
text = gbk("代码,日期,配股,配股价,红利,送股\r\n600000,2008-06-12,2,5.5,1.5,3\r\n000002,1999-01-05,3,5.5,0,0\n")
# The user's records of 除权管理: one of each kind (added, changed, deleted) and one of no known kind.
exright_user = b"".join(struct.pack("<10i", code, date, 0, 0, 0, dividend, kind, 0, 0, 0) for code, date, dividend, kind in
                        ((600000, 20080612, 900, 2), (600001, 20080613, 0, 3), (1, 20240102, 800, 1),
                         (2, 20240102, 50, 7)))
def run(b):
    return struct.pack("<H", len(b)) + b


# Flags (bit 0: the import reads past the heading; 1: the server's events
# stored; 2: the user's records stored; 3: no table), the table, the
# server's events, the user's records, the text file; then the steps: a visit
# (0-4: stock, edits - 1, per edit its kind (0 add, 1 change, 2 move,
# 3 delete), the row when any is shown, the date and four figures), a
# download (5-6: events, each a stock, a date and four figures), a restart (7).
put("exright_file", "both", bytes([1]) + run(exrights) + run(b"") + run(b"") + run(text))
put("exright_file", "huge-values", bytes([0]) + run(struct.pack("<10i", 1, 20100105, 214748365, 0, 0, 2147483647, 0, 0, 0, 0))
    + run(b"") + run(b"") + run(gbk("1,2010-01-05,99999999999,1e300,-5,x\n")))
put("exright_file", "user", bytes([7]) + run(exrights) + run(exrights[:80]) + run(exright_user) + run(text)
    + bytes([0, 0, 1, 1, 0, 2, 9, 9, 9, 9, 3, 1, 0, 0, 0, 0, 0]) + bytes([5, 2, 0, 0, 1, 2, 3, 4, 2, 3, 0, 0, 0, 5]) + bytes([7]))
put("exright_file", "user-cut", bytes([6]) + run(b"") + run(b"") + run(exright_user[:45]) + run(text))
# The text alone, its last line torn by a power cut while it was appended:
# cut inside a figure, or zeros where the rest was.
put("exright_file", "text-torn", bytes([9]) + run(b"") + run(b"") + run(b"") + run(text + gbk("600036,2008-06-1")))
put("exright_file", "text-zeros", bytes([9]) + run(b"") + run(b"") + run(b"") + run(text + gbk("600036,2008-06-12,0,0,0.") + bytes(9)))
put("exright_file", "text-only", bytes([9]) + run(b"") + run(b"") + run(b"") + run(text) + bytes([0, 0, 0, 3, 0, 0, 0, 0, 0, 0]))
# A record of the user's own added, deleted on a later visit; added again,
# moved, and a server event on its new day downloaded; each visit as 除权管理
# makes it.
put("exright_file", "own-record", bytes([6]) + run(b"") + run(b"") + run(b"") + run(b"")
    + bytes([0, 0, 0, 0, 2, 0, 0, 0, 80]) + bytes([7]) + bytes([0, 0, 0, 3, 0, 0, 0, 0, 0, 0]) + bytes([7])
    + bytes([0, 0, 0, 0, 2, 0, 0, 0, 80]) + bytes([1, 0, 0, 2, 0, 1, 0, 0, 0, 30])
    + bytes([5, 2, 0, 1, 0, 0, 0, 7, 1, 0, 0, 0, 0, 40]) + bytes([0, 0, 0, 3, 0, 0, 0, 0, 0, 0]))
# Damage the length does not show: the server's file overwritten with 0xFF,
# cut at a record's end beside a whole table (the two at odds), a record
# twice, records out of order, a record of no day or of no stock.
put("exright_file", "server-ff", bytes([3]) + run(exrights) + run(b"\xff" * len(exrights)) + run(b"") + run(text))
put("exright_file", "at-odds", bytes([3]) + run(exrights) + run(exrights[:40]) + run(b"") + run(text)
    + bytes([0, 0, 0, 3, 0, 0, 0, 0, 0, 0]) + bytes([7]))
put("exright_file", "twice", bytes([3]) + run(exrights[:80] + exrights[40:]) + run(exrights) + run(b"") + run(text))
put("exright_file", "unordered", bytes([3]) + run(exrights[40:80] + exrights[:40]) + run(exrights) + run(b"") + run(text))
put("exright_file", "no-day", bytes([7]) + run(exrights) + run(exrights)
    + run(struct.pack("<10i", 600000, 20080632, 0, 0, 0, 900, 2, 0, 0, 0)) + run(text))
put("exright_file", "no-stock", bytes([3]) + run(exrights + struct.pack("<10i", 1000000, 20080612, 0, 0, 0, 9, 0, 0, 0, 0))
    + run(exrights) + run(b"") + run(text))
codes = struct.pack("<iiii", 600000, 1000002, 1399001, 1)
put("sector_file", "codes", struct.pack("<i", 1000002) + codes)
put("sector_file", "cut", struct.pack("<i", 600000) + codes[:7])
# Read as the settings' class list (first half) and default class (second).
put("sector_file", "class-list", struct.pack("<i", 600000) + gbk("Zdy2|新建板块类|..|系统板块类|a\\bZdy2"))
ini = gbk("; settings\r\n[Start]\r\nServer = 127.0.0.1 \r\nPort=32000\r\n[股票]\nName=\"浦发银行\"\n[abc]\r\n[x]\r\n")
put("profile", "sections", bytes([5]) + struct.pack("<H", 5) + b"Start" + struct.pack("<H", 4) + b"Port"
    + struct.pack("<H", 3) + b"123" + ini)
put("profile", "exact-fill", bytes([5]) + struct.pack("<H", 3) + b"abc" + struct.pack("<H", 1) + b"k"
    + struct.pack("<H", 1) + b"v" + b"[abc]\r\n[x]\r\n")

# -- codecs and archives
def lzss(data):
    """An LZSS stream of literals only (flag bit 1, then 8 bits), as the
    version package carries: the header, then the bits."""
    bits = ""
    for b in data:
        bits += "1" + format(b, "08b")
    bits += "0" + "0" * 12  # a reference to position 0 ends the stream
    bits += "0" * (-len(bits) % 8)
    body = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return b"JAPER" + struct.pack("<II", len(data), 0) + body


put("lzss", "literals", lzss(b"hello, hello, hello"))
put("lzss", "header-only", b"JAPER" + struct.pack("<II", 5, 0))
sector_bundle = bundle([("Sub\\a.blk", b"AAAA"), ("b.txt", b"bb"), ("empty.dat", b""), ("自选股.BLK", b"\x00\x01")])
put("bundle", "plain", bytes([0]) + sector_bundle)
put("bundle", "compressed", bytes([1]) + gzip.compress(sector_bundle, mtime=0))
put("bundle", "escape", bytes([0]) + bundle([("..\\evil.txt", b"x"), ("C:\\d.txt", b"y"), ("ok.txt", b"z")]))
put("bundle", "one-empty", bytes([0]) + bundle([("only.txt", b"")]))
# The next day's package of dated sector files, as the server sends it.
put("bundle", "dated-classes", bytes([1]) + zlib.compress(bundle([
    ("TVGoods.dat", b""), ("001行业板块\\001发展240103.BLK", codes), ("002地域板块\\001北京240103.BLK", codes[:8]),
    ("板块指数\\001行业指数.BIL", struct.pack("<i", 991001)), ("UpdateTime.txt", b"2024-01-03 08:30:00\r\n")])))


def zip_of(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            # A fixed time, so that the seeds come out the same on every run.
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 5, 9, 30, 0)), data, zipfile.ZIP_DEFLATED)
    return buf.getvalue()


put("zip_archive", "files", bytes([0]) + zip_of([("a.txt", b"hello"), ("sub/b.txt", b"x" * 5000)]))
put("zip_archive", "news", bytes([2]) + zip_of([("05061234.txt", gbk("1 标题 2 3 4 5 6 7 8-正文\n正文内容"))]))
put("zip_archive", "escape", bytes([1]) + zip_of([("../evil.txt", b"x"), ("/abs.txt", b"y"), ("ok.txt", b"z")]))
# Small archives that inflate far past the small bounds (mode bit 8): one
# entry of 6 MB of zeros in about 6 KB, and entries each within the entry's
# bound that together pass the archive's.
put("zip_archive", "bomb", bytes([8 | 4]) + zip_of([("dest/info/600000.txt", bytes(6 << 20))]))
put("zip_archive", "bomb-total", bytes([8 | 4]) + zip_of([("dest/info/%d.txt" % i, bytes(60 << 10)) for i in range(6)]
                                                         + [("dest/info/small.txt", b"fits")]))


def link_entry(name, target):
    # A symbolic link as an archiver on a Unix-like system stores it.
    info = zipfile.ZipInfo(name, (2024, 1, 5, 9, 30, 0))
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    return info, target


def zip_with_links(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for entry in entries:
            if isinstance(entry[0], zipfile.ZipInfo):
                z.writestr(entry[0], entry[1], zipfile.ZIP_DEFLATED)
            else:
                z.writestr(zipfile.ZipInfo(entry[0], (2024, 1, 5, 9, 30, 0)), entry[1], zipfile.ZIP_DEFLATED)
    return buf.getvalue()


# The file tasks' form: only names below the kind's folder are taken.
put("zip_archive", "kind-folder", bytes([4]) + zip_with_links([
    ("dest\\info\\600000.txt", b"info"), ("DEST/Info/sub/600001.txt", b"info 2"), ("dest/info/", b""),
    ("TVORK.ini", b"[System]\r\nTrade=x\r\n"), ("User/x", b"u"), ("dest/other/x.txt", b"o"),
    ("dest\\info\\..\\..\\TVORK.ind", b"f"), link_entry("dest/info/link", b"/etc"),
    ("dest/info/link/x.txt", b"through the link")]))
put("xml", "index", gbk('<?xml version="1.0" encoding="gb2312"?><r a="1"><i n="0">浦发&amp;银行</i><i n="1"/>'
                        "<![CDATA[x<y]]><!-- c --></r>"))
put("xml", "mismatch", b"<r><a><b><c>x<d/></r><z></b>")
put("xml", "long-end", b"<r>" + b"".join(b"<e%d>" % i for i in range(30)) + b"</" + b"x=" * 300 + b"></r>")

# -- formulas
for i, text in enumerate([b"MA(CLOSE,5)-REF(CLOSE,N)", b"IF(CLOSE>OPEN&&VOL>1000,HHV(HIGH,N),LLV(LOW,M))",
                          b"SMA(CLOSE,N,M)+FALL(CLOSE,3)+COUNT(CLOSE>REF(CLOSE,1),5)",
                          b"EMA(CLOSE,12)-EMA(CLOSE,26)", b"STD(CLOSE,N)/AVEDEV(CLOSE,N)+SUM(VOL,0)+LAST(CLOSE,2)",
                          b"REF(CLOSE,0-4444444444444444441)", b"SQRT(ABS(CLOSE-OPEN))+MOD(VOL,7)+MAX(1,2)"]):
    put("formula_text", "t%d" % i, bytes([0, 59, 1]) + text)
# 181 characters one to a line (541 bytes, past the field), and 255 in 509
# bytes (within both limits).
terms = b"+".join([b"1"] * 91)
put("formula_text", "each-on-a-line", bytes([0, 59, 1]) + b"\r\n".join(terms[i:i + 1] for i in range(len(terms))))
terms = b"+".join([b"1"] * 128)
put("formula_text", "two-to-a-line", bytes([0, 59, 1]) + b"\r\n".join(terms[i:i + 2] for i in range(0, len(terms), 2)))


def text_field(text, width):
    b = text[:width - 1]
    return b + bytes(width - len(b))


def indicator(name, params, lines):
    out = text_field(name, 32) + text_field(b"", 128) + bytes([0, 1])
    out += struct.pack("<h", len(params))
    for pname, default in params:
        out += text_field(pname, 32) + struct.pack("<h", default) + struct.pack("<9h", *([0] * 9))
    out += struct.pack("<h", 1) + struct.pack("<hb", 80, 1)
    out += struct.pack("<h", len(lines))
    for lname, expr in lines:
        out += text_field(lname, 32) + text_field(expr, 512) + struct.pack("<h", 0)
    return out


macd = indicator(b"MACD", [(b"SHORT", 12), (b"LONG", 26), (b"M", 9)],
                 [(b"DIF", b"EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)"), (b"DEA", b"EMA(DIF,M)"), (b"MACD", b"2*(DIF-DEA)")])
kdj = indicator(b"KDJ", [(b"N", 9), (b"M", 3)],
                [(b"RSV", b"(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"), (b"K", b"SMA(RSV,M)"),
                 (b"D", b"SMA(K,M)"), (b"J", b"3*K-2*D")])
put("indicator_file", "two", bytes([0, 39]) + struct.pack("<h", 2) + macd + kdj)
put("indicator_file", "cut", bytes([5, 30]) + struct.pack("<h", 2) + macd + kdj[:300])
# A damaged record between whole ones: the reading picks up after it.
rsi = indicator(b"RSI", [(b"N", 6)], [(b"RSI", b"SMA(MAX(CLOSE-REF(CLOSE,1),0),N,1)/SMA(ABS(CLOSE-REF(CLOSE,1)),N,1)*100")])
put("indicator_file", "nameless-middle",
    bytes([0, 39]) + struct.pack("<h", 3) + macd + bytes(32) + kdj[32:] + rsi)
# KDJ's line count (after its two parameters and one reference line) set
# beyond the file.
lines_at = 32 + 128 + 2 + 2 + 2 * 52 + 2 + 3
bad_lines = kdj[:lines_at] + struct.pack("<h", 30000) + kdj[lines_at + 2:]
put("indicator_file", "bad-count-middle", bytes([3, 20]) + struct.pack("<h", 3) + macd + bad_lines + rsi)
# Cut inside the first record's parameters: nothing reads.
put("indicator_file", "cut-first", bytes([0, 39]) + struct.pack("<h", 2) + macd[:200])


def png(width, height):
    """A small picture file, as a user might rename to an indicator file. Its
    comment's 0xFF bytes read as negative counts, so a reader that took any
    name would take its signature as one."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([40, 120, 160]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"tEXt", b"Comment\0" + b"\xff" * 200)
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


put("indicator_file", "picture", bytes([0, 39]) + png(64, 48))


def crafted_indicator_file(size, fitting):
    """Records that each read far before they fail: every 208 bytes a header
    (a one-letter name, zeros, the parameter count at 162) whose parameters
    run over the next headers; the first has no name, so all the rest is
    searched for an intact tail. The counts are 32767, or (fitting) as many
    parameters as the rest of the file holds."""
    out = bytearray(size)
    out[0] = 1
    for at in range(2, size - 164 + 1, 208):
        out[at] = 0 if at == 2 else ord("A")
        n = min(32767, max(size - (at + 164) - 4, 0) // 52) if fitting else 32767
        out[at + 162:at + 164] = struct.pack("<h", n)
    return bytes(out)


put("indicator_file", "crafted-8k", bytes([0, 39]) + crafted_indicator_file(8192, False))

# Exchange files as "导入" meets them: a whole one, one cut short, and the
# backup an earlier build made of a formula file its editor had written with
# a nameless definition (sorted first) and one without lines (sorted last).
put("indicator_import", "two", struct.pack("<h", 2) + macd + kdj)
put("indicator_import", "cut", struct.pack("<h", 2) + macd + kdj[:300])
put("indicator_import", "backup-nameless-first",
    struct.pack("<h", 4) + bytes(32) + macd[32:] + kdj + rsi + indicator(b"ZZZ", [], []))
put("indicator_import", "tab-in-a-name", struct.pack("<h", 2) + indicator(b"P\tQ", [], [(b"L", b"CLOSE")]) + rsi)
put("indicator_import", "picture", png(16, 16))
put("indicator_file", "crafted-1m", bytes([0, 39]) + crafted_indicator_file(1 << 20, True))

# -- the quote blocks' replies (first byte: the reader)
be = lambda fmt, *v: struct.pack(">" + fmt, *v)
put("block_replies", "index-quote", bytes([0]) + be("iih", 1, 3000000, 3) + be("iii", 3050000, 120000, 99))
put("block_replies", "market-stats", bytes([1]) + bytes([0]) + be("ii", 3000000, 5000) + bytes(48) + be("iiii", 1, 2, 3, 4))
put("block_replies", "flow-trades", bytes([2]) + be("ihhh", 600000, 3, 0, 3)
    + b"".join(be("iiii", 93000 + i * 100, 10000 + i * 10, 100 * (i + 1), i % 2) for i in range(3)))
rank_entry = lambda table, code, name: bytes([table]) + be("ii", code, 10000) + fixed(name, 8) + be("ii", 10500, 512)
put("block_replies", "rank-tables", bytes([3]) + be("ibh", 0, 0, 3) + rank_entry(0, 600000, "浦发银行")
    + rank_entry(8, 1000001, "平安银行") + rank_entry(11, 600004, "白云机场"))
put("block_replies", "top-lists", bytes([4]) + be("ibh", 0, 0, 2) + bytes([0]) + be("hi", 0, 600000) + bytes(30)
    + bytes([1]) + be("hi", 1, 1000001) + bytes(30))
# The rest of the first byte marks a row (table, then row: 9 is table 0's
# second row); the next list ranks the marked stock elsewhere, or not at all.
put("block_replies", "rank-tables-marked", bytes([3 + 5 * 9]) + be("ibh", 0, 0, 2) + rank_entry(0, 600000, "浦发银行")
    + rank_entry(0, 600004, "白云机场"))
put("block_replies", "rank-tables-reranked", bytes([3]) + be("ibh", 0, 0, 2) + rank_entry(0, 600004, "白云机场")
    + rank_entry(0, 1000001, "平安银行"))
put("block_replies", "top-lists-marked", bytes([4 + 5 * 9]) + be("ibh", 0, 0, 2) + bytes([0]) + be("hi", 0, 600000)
    + bytes(30) + bytes([0]) + be("hi", 1, 600004) + bytes(30))

# -- the charts' and stock pages' replies and files (first byte: the reader)
def minute_reply(code, layout, first, count, index=False):
    out = be("ihiiiiibhh", code, layout, 20240105, 10000, 10500, 9900, 24100, 0, first, count)
    for i in range(first, first + count):
        out += be("ii", 10000 + 10 * i, 100 * (i + 1))
        if not index:
            out += be("i", 100000 * (i + 1))
    return out


put("chart_replies", "minutes", bytes([0, 0]) + minute_reply(600000, 0, 0, 5))
put("chart_replies", "chart-minutes", bytes([1, 0]) + minute_reply(600000, 0, 0, 241))
put("chart_replies", "index-minutes", bytes([0, 1]) + minute_reply(1, 0, 230, 20, True))
bar_head = lambda code, count: be("ihibhhh", code, 1, 10000, 0, count, 0, count)
put("chart_replies", "stock-bars", bytes([2, 0]) + bar_head(600000, 2)
    + b"".join(be("iiiiiii", 20240102 + d, 10000, 10500, 9900, 10200, 5000000, 50000) + bytes(16) + be("i", 0) for d in range(2)))
put("chart_replies", "index-bars", bytes([3, 0]) + bar_head(1, 2)
    + b"".join(be("iiiiiii", 20240102 + d, 3000000, 3050000, 2990000, 3020000, 9000000, 90000) + be("i", 0) for d in range(2)))
title = gbk("浦发银行发布年度报告")
put("chart_replies", "headlines", bytes([4, 0]) + be("h", 1) + fixed("600000", 10) + bytes(1) + be("hhh", 2, 0, 2)
    + b"".join(be("iih", 100 + i, 20240105, len(title)) + title + fixed("600000", 10) for i in range(2)))
flow = lambda code, recs, fmt: be("ihh", code, len(recs), 0) + b"".join(struct.pack(fmt, *r) for r in recs)
put("chart_replies", "big-order-flow", bytes([5, 0]) + flow(600000, [(93100, 300, 100), (100000, 100, 400)], ">iii"))
put("chart_replies", "ddx", bytes([6, 0]) + be("ihh", 600000, 2, 0) + be("i", 93100) + struct.pack("<ff", 0.2, 1.5)
    + be("i", 150200) + struct.pack("<ff", -0.1, 1.4))
put("chart_replies", "bbd", bytes([7, 0]) + be("ih", 600000, 1) + be("i", 93100) + struct.pack("<ff", 3, 0.5))
put("chart_replies", "stock-figures", bytes([8, 0]) + be("iiiiii", 600000, 2900000, 2000000, 1200, 15000, 20250930)
    + fixed("银行业务", 100) + fixed("谨慎持有。", 256) + be("iii", 8500, 700, 1000))
# Tool files are little-endian, as the chart writes them: the name, both
# keys, both prices x 1000, the colour, a text tool's 32 text bytes, filler.
def tool_record(name, key1=20240102, key2=20240110, price1=10000, price2=10500, text=""):
    fields = struct.pack("<iiiiI", key1, key2, price1, price2, 0x50FFFF)
    if name == "TextTool":
        fields += fixed(text, 32)
    return fixed(name, 20) + fields + bytes(80 - len(fields))


put("chart_replies", "tool-file", bytes([9, 0]) + fixed("Stock_DrawTool_VERSION1", 100)
    + b"".join(tool_record(n) for n in ["LineTool", "GanTool", "GoldLineTool", "ArcTool", "PeriodLineTool"])
    + tool_record("TextTool", text="突破"))
put("chart_replies", "tool-file-far", bytes([9, 0]) + fixed("Stock_DrawTool_VERSION1", 100)
    + tool_record("GoldLineTool", 930, 1030, 10000, 20240110) + tool_record("ArcTool", 930, 1459, 10050, 2147483647)
    + tool_record("GanTool", 1030, 930, -2147483648, 9990))
put("chart_replies", "history-news", bytes([10, 0]) + gbk('<?xml version="1.0" encoding="gb2312"?><root>'
    '<taginfo><date>2024-01-03</date><title>公告</title><id>17</id></taginfo></root>'))
put("chart_replies", "quick-buttons", bytes([11, 0]) + gbk("MACD\r\nKDJ\n资金流\r\n"))

# -- condition files (first byte: the folder, 0 quick, 1 super, 2 technical)
def cond_text(text):
    b = text.encode("ascii")[:COND_TEXT - 1]
    return b + bytes(COND_TEXT - len(b))


def condition(ctype, kind, days, texts=(), base_date=0, period=0):
    return struct.pack("<hhhih", ctype, period, kind, base_date, days) + b"".join(cond_text(t) for t in texts)


COND_TEXT = 32
put("condition_file", "quick", bytes([0]) + struct.pack("<h", 3) + condition(1, 1, 3, ("KDJ", "K", "D"))
    + condition(5, 1, 1) + condition(6, 3, 5))
put("condition_file", "technical", bytes([2]) + struct.pack("<h", 4) + condition(8, 0, 1, ("KDJ", "K", "20", "80"))
    + condition(9, 1, 2, ("MACD", "MACD")) + condition(0, 2, 1, base_date=-20240301) + condition(1, 2, 3, ("MA", "MA1", "MA2")))
put("condition_file", "super-cut", bytes([1]) + struct.pack("<h", 2) + condition(4, 1, 1, ("MACD", "DIFF"))[:30])

# -- news: the quote server's news replies (big-endian bodies)
def headline_reply(category, code, total, first, rows):
    out = struct.pack(">H", category) + fixed(code, 10) + bytes(1) + struct.pack(">hhh", total, first, len(rows))
    for news_id, date, title, row_code in rows:
        t = gbk(title)
        out += struct.pack(">iiH", news_id, date, len(t)) + t + fixed(row_code, 10)
    return out


put("news_wire", "headlines", bytes([0, 40, 0]) + headline_reply(
    100, "", 3, 0, [(3, 20240103, "ZX1-特别提示", "600000"), (2, 20240103, "ZX8-公司公告", "000001"),
                    (1, 20240102, "新股快讯", "null")]))
put("news_wire", "headlines-z", bytes([0, 10, 0]) + headline_reply(
    500, "0600000", 2, 1, [(9, 20240103, "某公司-Z公告正文", "600000")]))
put("news_wire", "headlines-short", bytes([3, 5, 0]) + headline_reply(100, "", 20, 0, [(1, 20240103, "标题", "600000")])[:40])
text_lines = [gbk("第一行正文"), gbk("第二行：" + "长" * 50), b""]
put("news_wire", "text", bytes([1, 80, 0]) + struct.pack(">iihHH", 7, 20240103, 3, 0, len(text_lines))
    + b"".join(struct.pack(">H", len(t)) + t for t in text_lines))
put("news_wire", "f10", bytes([2, 100, 0]) + struct.pack(">iIIIIi", 600000, 1234567, 890123, 456, 7890, 20231231)
    + fixed("浦发银行主营业务", 100) + fixed("建议关注", 256) + bytes(380 - 380))
# a loss: negative earnings and net assets per share; the page's 392-byte form
put("news_wire", "f10-loss-ratios", bytes([2, 100, 0]) + struct.pack(">iiiiii", 600004, 1234567, 890123, -156, -1250, 20231231)
    + fixed("亏损公司", 100) + fixed("谨慎", 256) + struct.pack(">iii", -12500, 2350, 1000))

# -- news: the downloaded XML indexes (first byte chooses the parser)
def xml_items(item, rows, root="NewDataSet"):
    body = "".join("<%s>%s</%s>" % (item, "".join("<%s>%s</%s>" % (k, v, k) for k, v in r), item) for r in rows)
    return gbk('<?xml version="1.0" encoding="gb2312"?><%s>%s</%s>' % (root, body, root))


put("news_index", "urls", bytes([0]) + xml_items("taginfo", [[("name", "webservice"), ("url", "http://127.0.0.1")],
                                                            [("name", "我的首页"), ("url", "http://x/web")]]))
put("news_index", "marquee", bytes([1]) + xml_items("taginfo", [[("Title", "实时播报一"), ("ID", "11"), ("Date", "20240103"),
                                                                 ("Time", "93000"), ("Souce", "来源"), ("author", "作者")]]))
put("news_index", "table", bytes([2]) + xml_items("Table", [[("code", "600000"), ("f001", "个股新闻"), ("seq", "21"),
                                                              ("date", "20240103"), ("time", "101500"), ("source", "s"),
                                                              ("author", "a")], [("code", "000001"), ("f001", "缺字段")]]))
put("news_index", "menu", bytes([4]) + xml_items("taginfo", [[("name", "证券要闻"), ("id", "1"), ("level", "0"),
                                                               ("parentid", "0"), ("free", "1"), ("Script", "s"),
                                                               ("file", "zqyw.xml")]]))
put("news_index", "column", bytes([5]) + xml_items("taginfo", [[("NewsID", "A1b2"), ("NewsTitles", "栏目标题" * 40),
                                                                 ("Author", "作者"), ("Souce", "来源"), ("date", "20240103"),
                                                                 ("time", "0930")]]))
put("news_index", "f10", bytes([6]) + xml_items("Table", [[("Title", "公司概况"), ("File", "600000gsgk.txt"),
                                                            ("Date", "20240103")], [("Title", "../etc"), ("File", "..\\x")]]))
put("news_index", "tags", bytes([7]) + xml_items("taginfo", [[("name", "要闻"), ("id", "1"), ("level", "0"), ("parentid", "0"),
                                                               ("free", "1"), ("defalut", "1"), ("Script", "s")],
                                                              [("name", "宏观"), ("id", "11"), ("level", "1"), ("parentid", "1")]]))
put("news_index", "ggxx", bytes([8]) + xml_items("taginfo", [[("NewsID", "123"), ("NewsTitles", "您所查找的数据为空！"),
                                                               ("Author", "a"), ("Source", "s"), ("date", "20240103"),
                                                               ("time", "093000")]]))
put("news_index", "broken", bytes([3]) + gbk("<NewDataSet><Table><code>6000"))

# -- news: article texts and F10 documents (width, name, text)
def hex_text(text):
    return "".join("%02X" % b for b in gbk(text))


def named(name, rest, width=40):
    n = name.encode()
    return bytes([width]) + struct.pack("<H", len(n)) + n + rest


put("news_text", "article", named("A1b2", ("    " + hex_text("第一段正文，") + "YS" + "    " + hex_text("第二段") + "S").encode()))
put("news_text", "odd", named("../up", b"    4142S4" + b"YS" + b"xx"))
put("news_text", "f10doc", named("600000gsgk.txt", gbk("公司概况\r\n" + "注册资本：" * 20 + "\n\n第三行"), 30))
put("news_text", "html", named("x.txt", b"<html><body>error</body></html>"))

# -- news: the web service's replies (first byte chooses the operation)
SOAP_FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "soap")
for i, name in enumerate(sorted(os.listdir(SOAP_FIXTURES))):
    with open(os.path.join(SOAP_FIXTURES, name), "rb") as f:
        put("soap_reply", os.path.splitext(name)[0], bytes([i % 4]) + f.read())
# -- the Level-2 panes' replies and caches (first byte: the decoder)
def be(fmt, *values):
    return struct.pack(">" + fmt, *values)


trade_rows = b"".join(be("iiiiib", 93000 + i, 10000 + i, 9990, 10010, 100 * (i + 1), i % 3 - 1) for i in range(4))
put("level2_replies", "trades", bytes([0, 0]) + be("iibhhh", 600000, 10000, 0, 4, 0, 4) + trade_rows)
put("level2_replies", "trades-overlong", bytes([0, 0]) + be("iibhhh", 600000, 10000, 1, 30000, 0, 30000) + trade_rows)
put("level2_replies", "big", bytes([1, 0]) + bytes(8) + be("H", 2) +
    be("iiiiii", 1, 0, 93001, 10000, 2, 50000) + be("iiiiii", 0, 0, 93002, 10010, 1, 80000))
put("level2_replies", "levels", bytes([2, 0]) + be("iibhhh", 600000, 10000, 0, 3, 0, 3) +
    b"".join(be("iii", 10000 + 10 * i, 500 * i, 200 * i) for i in range(3)))
put("level2_replies", "order-size", bytes([3, 0]) + be("i", 600000) + be("10i", *range(10)))
put("level2_replies", "quote10", bytes([4, 1]) + be("iih", 600000, 10250, 62) + be("62i", *range(1000, 1062)))
put("level2_replies", "quote-count", bytes([4, 0]) + be("iih", 600000, 10250, 62) + be("40i", *range(40)))
put("level2_replies", "stats", bytes([5, 0]) + be("5i", 100, 40, 7000, 900, 1234) + be("111i", *range(111)) +
    b"".join(be("iii", k, 1000 * i, 625) for i, k in enumerate(
        [20, 40, 60, 80, 100, 200, 400, 600, 800, 1000, 2000, 4000, 6000, 8000, 10000])))
text = b"5|A|1234|600000|12|600001|34|600002|56|600003|78|600004|90|"
put("level2_replies", "rank-text", bytes([6, 2]) + be("i", 10 + len(text) + 1) + bytes(6) + text + b"\0")
put("level2_replies", "rank-long", bytes([6, 2]) + be("i", 5000) + bytes(6) + text)
queue = b""
for side in range(2):
    queue += be("iiiii", 1, 93000, 0, 600000, 2)
    for k in range(2):
        queue += be("iii", 10000 + 10 * k, 0, 3) + be("3i", 100, 200, 300)
put("level2_replies", "queue", bytes([6, 3]) + be("i", 10 + len(queue)) + bytes(6) + queue)
put("level2_replies", "bg", bytes([7, 0]) + struct.pack("<IH", 20240103, 2) +
    b"".join(struct.pack("<iffffb3x", 93000 + i, 10.0, 9.99, 10.01, 100.0, 1) for i in range(2)))
put("level2_replies", "pv", bytes([8, 0]) + struct.pack("<IH", 20240103, 2) +
    b"".join(struct.pack("<ffff", 10.0 + i, 500.0, 200.0, 0) for i in range(2)))

tick = b"".join(be("7i", 600000, 93000 + i, 10000, 100 * (i + 1), 2, 0, 0) for i in range(3))
put("level2_tick_replies", "ticks", bytes([0, 0]) + bytes(8) + be("H", 3) + tick)
put("level2_tick_replies", "ticks-other", bytes([0, 0]) + bytes(8) + be("H", 300) + tick + be("7i", 600001, 0, 0, 0, 0, 0, 0))
tranex = b"".join(be("14i", 600000, 1, i, 93000 + i, 10000, 1, 100, 0, 1, 2, 3, 4, 5, 6) for i in range(3))
put("level2_tick_replies", "tranex", bytes([1, 0]) + bytes(8) + be("H", 4) + tranex + be("14i", 600000, 1, 9, 0, 0, 0, 0, *([0] * 7)))
put("level2_tick_replies", "radar-scan", bytes([2, 0]) + be("hhbhh", 101, 2, 0, 0, 2) + bytes(80))
put("level2_tick_replies", "radar-track", bytes([2, 1]) + be("hhbhhii", 2, 1, 1, 0, 1, 1500, 300) + bytes(47))
put("level2_tick_replies", "radar-risk", bytes([2, 2]) + be("hhbhhi", 3, 1, 0, 0, 1, 900) + bytes(40))
put("level2_tick_replies", "radar-gold", bytes([2, 3]) + be("hhbhhii", 4, 30000, 0, 0, 30000, 1, 2) + bytes(44))
put("level2_tick_replies", "alerts", bytes([3, 0]) + be("h", 2) + be("II", 93000, 600000001) + be("II", 93100, 600001002))
put("level2_tick_replies", "latest", bytes([4, 0]) + be("iibh", 600000, 10000, 1, 2) +
    b"".join(be("iiib", 93000 + i, 10000, 500, 1) for i in range(2)))
put("level2_tick_replies", "inout", bytes([4, 0]) + be("iihii", 600000, 10000, 2, 500, 700))
put("level2_tick_replies", "cache", bytes([5, 3]) + struct.pack("<IH", 20240103, 3) + bytes(12))
put("level2_tick_replies", "tick-cache", bytes([6, 0]) + struct.pack("<IH", 20240103, 2) +
    b"".join(struct.pack("<ifiiii", 93000 + i, 10.0, 100, 2, 0, 0) for i in range(2)))
put("level2_tick_replies", "inout-cache", bytes([7, 0]) + struct.pack("<IH", 20240103, 1) +
    struct.pack("<iffb3xi", 93000, 10.0, 100.0, 1, 3))

# -- column files of the lists and grids: 40-byte records (an int32, then the
# 36-byte column)
def column(field, width=10, named=0, name=""):
    return struct.pack("<ihhhhii", 0, field, width, 0, 8, 1, named) + fixed(name, 20)


put("grid_field_file", "dde-default", b"".join(column(-101 - i) for i in range(10)))
put("grid_field_file", "named", column(-105, 0) + column(-100, 12, 1, "MACD-DIF"))
put("grid_field_file", "odd-length", column(-101) + column(-102) + b"\x01")
put("grid_field_file", "unterminated", struct.pack("<ihhhhii", 0, -1, 8, 0, 8, 1, 1) + b"\xb4\xf3" * 10)

# -- the charts drawn with their tools (chart, period, visible, layout, size,
# the tool file and the bars as runs, then the mouse script)
def run(data):
    return struct.pack("<H", len(data)) + data


def tool_file(tools):
    out = b"Stock_DrawTool_VERSION1".ljust(100, b"\0")
    for name, key1, key2, price1, price2 in tools:
        out += name.encode().ljust(20, b"\0") + struct.pack("<iiiii", key1, key2, price1, price2, 0xFFFF00).ljust(80, b"\0")
    return out


def step(kind, x, y):
    return struct.pack("<BHH", kind, x, y)


def tool_command(cmd):
    """The script step kind that sets a tool command (33951 select .. 33969 delete)."""
    return 6 + 10 * (cmd - 33951)


def chart_input(chart, period, visible, layout, cx, cy, tools, bars, script):
    return (bytes([chart, period, visible, layout]) + struct.pack("<HH", cx - 200, cy - 150) + run(tools) + run(bars)
            + script)


draw_script = (step(tool_command(33954), 0, 0) + step(0, 300, 200) + step(1, 400, 250) + step(3, 500, 300)
               + step(tool_command(33966), 0, 0) + step(0, 200, 150) + step(2, 260, 400) + step(3, 320, 420)
               + step(tool_command(33951), 0, 0) + step(0, 400, 250) + step(1, 450, 300) + step(3, 460, 310)
               + step(9, 0, 0) + step(137, 0, 0))
day_dates = [20240102 + d for d in range(0, 28)]
chart_bars = b"".join(bar(d, 10000 + 37 * (i % 9) - 20 * (i % 4), 10000) for i, d in enumerate(day_dates))
kline_tools = tool_file([("LineTool", 20240105, 20240120, 10100, 10300), ("GoldLineTool", 20240103, 20240125, 9800, 10400),
                         ("BoxTool", 20240110, 20240115, 10000, 10200), ("TextTool", 20240112, 20240112, 10150, 10150),
                         ("ArcTool", 20240104, 20240118, 9900, 10250), ("PeriodLineTool", 20240106, 20240109, 10000, 10000),
                         ("XXHGLineTool", 20240102, 20240126, 0, 0), ("GanTool", 20240108, 20240122, 9950, 10350)])
put("chart_draw", "kline-file", chart_input(0, 0, 60, 0, 1000, 600, kline_tools, chart_bars, draw_script))
# Zooms about a cross-hair in the history: 140 weekday bars, the cross-hair
# placed by a click with drawing mode off, Up six times, Down and Up again,
# the pointer over the window's right end, paints between.
weekday_dates = [int(d.strftime("%Y%m%d")) for d in (datetime.date(2023, 6, 1) + datetime.timedelta(days=k)
                                                     for k in range(200)) if d.weekday() < 5][:140]
zoom_bars = b"".join(bar(d, 10000 + 41 * (i % 11) - 17 * (i % 5)) for i, d in enumerate(weekday_dates))
zoom_script = (step(8 + 40, 300, 300) + step(8, 0, 0) * 6 + step(9, 0, 0) + step(18, 0, 0) * 3 + step(8, 0, 0) * 3
               + step(1, 580, 300) + step(9, 0, 0) + step(8 + 40, 40, 300) + step(8, 0, 0) * 4 + step(18, 0, 0) * 6)
put("chart_draw", "kline-zoom-cursor", chart_input(0, 0, 90, 0, 798, 572, kline_tools, zoom_bars, zoom_script))
put("chart_draw", "kline-week", chart_input(3, 1, 20, 7, 800, 500, kline_tools, chart_bars, step(9, 0, 0)))
put("chart_draw", "kline-5min", chart_input(0, 5, 100, 1, 1200, 700, tool_file([("LineTool", 5061000, 5061030, 10000, 10005)]),
                                            minute_bars, draw_script))
reply_bars = be("ihibhhh", 600000, 1, 10000, 0, 28, 0, 28) + b"".join(
    be("iiiiiii", d, 10000, 10500 + i, 9900 - i, 10200 + 10 * (i % 5), 5000000, 50000) + struct.pack("<4f", 0.5, 0.1, 0, 0)
    + be("i", 0) for i, d in enumerate(day_dates))
put("chart_draw", "kline-reply", chart_input(1, 0, 40, 2, 1000, 600, kline_tools, reply_bars, draw_script))
put("chart_draw", "kline-no-bars", chart_input(1, 0, 10, 0, 300, 200, kline_tools, b"", draw_script))
intraday = be("ihiiiiibhh", 600000, 0, 0, 10000, 10500, 9900, 24100, 0, 0, 120) + b"".join(
    be("iii", 10000 + 13 * (i % 17) - 40, 100 * (i + 1), 1000000 * (i + 1)) for i in range(120))
intraday_tools = tool_file([("LineTool", 940, 1100, 10050, 10200), ("HGDLineTool", 935, 1120, 0, 0),
                            ("BoxTool", 1000, 1030, 9950, 10100), ("F_ArcTool", 945, 1010, 10000, 10150)])
put("chart_draw", "intraday", chart_input(2, 0, 0, 0, 1000, 600, intraday_tools, intraday, draw_script))
put("chart_draw", "intraday-l2", chart_input(2, 0, 0, 10, 1000, 600, intraday_tools, intraday, step(9, 0, 0)))
put("chart_draw", "intraday-flat", chart_input(2, 0, 0, 3, 600, 400, intraday_tools,
                                               be("ihiiiiibhh", 600000, 0, 0, 10000, 10000, 10000, 0, 0, 0, 2)
                                               + be("iii", 10000, 0, 0) * 2, draw_script))

# -- the panes with their replies and day caches (pane, option, size, the
# cache as a run, then replies: a record byte and a body run)
PANES = ["trade-detail", "big-trades", "price-table", "price-bars", "order-size", "l2-rank", "quote10", "quote5",
         "pktj-big", "pktj-chart", "pktj-table", "pktj-dist", "chip-stat", "cost-dist", "dde-list", "tick-detail",
         "inout-vol", "anomaly", "big-order-alert", "quote-list", "his-price-table", "f10-base", "news-title",
         "news-text", "stock-news", "txt"]


def pane_input(pane, option, cx, cy, cache, replies):
    out = bytes([PANES.index(pane), option]) + struct.pack("<HH", cx - 120, cy - 80) + run(cache)
    for pick, body in replies:
        out += bytes([pick]) + run(body)
    return out


trade_body = be("iibhhh", 600000, 10000, 0, 4, 0, 4) + trade_rows
bg_cache = struct.pack("<IH", 20240103, 2) + b"".join(struct.pack("<iffffb3x", 93000 + i, 10.0, 9.99, 10.01, 100.0, 1)
                                                      for i in range(2))
pv_cache = struct.pack("<IH", 20240103, 2) + b"".join(struct.pack("<ffff", 10.0 + i, 500.0, 200.0, 0) for i in range(2))
put("pane_replies", "trade-detail", pane_input("trade-detail", 0, 400, 600, bg_cache, [(0, trade_body), (0, trade_body)]))
put("pane_replies", "big-trades", pane_input("big-trades", 0, 400, 500, b"", [(0, bytes(8) + be("H", 2)
    + be("iiiiii", 1, 0, 93001, 10000, 2, 50000) + be("iiiiii", 0, 0, 93002, 10010, 1, 80000))]))
levels_body = be("iibhhh", 600000, 10000, 0, 3, 0, 3) + b"".join(be("iii", 10000 + 10 * i, 500 * i, 200 * i) for i in range(3))
put("pane_replies", "price-table", pane_input("price-table", 0, 400, 500, pv_cache, [(0, levels_body)]))
put("pane_replies", "price-bars", pane_input("price-bars", 0, 300, 400, pv_cache, [(0, levels_body)]))
put("pane_replies", "order-size", pane_input("order-size", 0, 400, 300, b"", [(0, be("i", 600000) + be("10i", *range(10)))]))
put("pane_replies", "l2-rank", pane_input("l2-rank", 0, 600, 400, b"", [(i, be("i", 10 + len(text) + 1) + bytes(6) + text + b"\0")
                                                                         for i in range(3)]))
put("pane_replies", "quote10", pane_input("quote10", 0, 300, 500, b"", [(0, be("iih", 600000, 10250, 62) + be("62i", *range(1000, 1062)))]))
put("pane_replies", "quote5", pane_input("quote5", 1, 300, 400, b"", [(0, be("iih", 1000001, 10250, 40) + be("40i", *range(40)))]))
stats_body = be("5i", 100, 40, 7000, 900, 1234) + be("111i", *range(111)) + b"".join(
    be("iii", k, 1000 * i, 625) for i, k in enumerate([20, 40, 60, 80, 100, 200, 400, 600, 800, 1000, 2000, 4000, 6000, 8000, 10000]))
put("pane_replies", "pktj-big", pane_input("pktj-big", 0, 800, 600, b"", [(0, stats_body), (1, stats_body)]))
put("pane_replies", "pktj-dist", pane_input("pktj-dist", 0, 400, 300, b"", [(0, stats_body)]))
put("pane_replies", "chip-stat", pane_input("chip-stat", 0, 300, 400, b"", [(0, levels_body)]))
put("pane_replies", "cost-dist", pane_input("cost-dist", 0, 300, 400, pv_cache, [(0, levels_body)]))
put("pane_replies", "dde-list", pane_input("dde-list", 0, 900, 500, b"", [(0, be("hh", 2, 0) + bytes(60))]))
tick_cache = struct.pack("<IH", 20240103, 2) + b"".join(struct.pack("<ifiiii", 93000 + i, 10.0, 100, 2, 0, 0) for i in range(2))
put("pane_replies", "tick-detail", pane_input("tick-detail", 0, 400, 600, tick_cache, [(0, bytes(8) + be("H", 3) + tick)]))
put("pane_replies", "inout-vol", pane_input("inout-vol", 0, 400, 300, struct.pack("<IH", 20240103, 1)
    + struct.pack("<iffb3xi", 93000, 10.0, 100.0, 1, 3), [(0, be("iihii", 600000, 10000, 2, 500, 700))]))
put("pane_replies", "anomaly", pane_input("anomaly", 0, 400, 300, b"", [(0, be("h", 2) + be("II", 93000, 600000001) + be("II", 93100, 600001002))]))
put("pane_replies", "big-order-alert", pane_input("big-order-alert", 0, 400, 300, b"", [(0, be("h", 1) + be("II", 93000, 600000001))]))
put("pane_replies", "quote-list", pane_input("quote-list", 0, 1000, 600, b"", [(0, be("hh", 2, 0) + be("i", 600000) + bytes(40))]))
# A quote-list page as the server sends it: the echo of the request (the bare
# list asks with key 0 from row 0, no columns), total, kind, records; a push;
# then a late page of another first row, which the list leaves.
list_rows = be("ii", 600000, 10000) + be("ii", 1000001, 5000)
put("pane_replies", "quote-list-page", pane_input("quote-list", 0, 1000, 600, b"", [
    (0x40, be("IhbHHH", 0, -1, 0, 30, 0, 0) + be("HbH", 2, 0, 2) + list_rows),
    (0x40, be("IhbHHH", 0, -1, 0, 30, 0, 0) + be("HbH", 2, 1, 1) + be("ii", 1000001, 5100)),
    (0x40, be("IhbHHH", 0, -1, 0, 60, 30, 0) + be("HbH", 2, 0, 2) + list_rows)]))
put("pane_replies", "his-price-table", pane_input("his-price-table", 0, 600, 500, b"", [(0, be("ihh", 600000, 2, 2)
    + b"".join(be("iiiiiii", 20240102 + d, 10000, 10500, 9900, 10200, 5000, 50) for d in range(2)))]))
put("pane_replies", "f10-base", pane_input("f10-base", 0, 600, 400, b"", [(0, be("iIIIIi", 600000, 1234567, 890123, 456, 7890, 20231231)
    + fixed("浦发银行主营业务", 100) + fixed("建议关注", 256))]))
put("pane_replies", "news-title", pane_input("news-title", 0, 600, 400, b"", [(0, headline_reply(
    100, "", 2, 0, [(3, 20240103, "ZX1-特别提示", "600000"), (2, 20240103, "ZX8-公司公告", "000001")]))]))
put("pane_replies", "news-text", pane_input("news-text", 0, 600, 400, b"", [(0, struct.pack(">iihHH", 7, 20240103, 3, 0, len(text_lines))
    + b"".join(struct.pack(">H", len(t)) + t for t in text_lines))]))
put("pane_replies", "stock-news", pane_input("stock-news", 0, 600, 400, b"", [(0, headline_reply(
    500, "0600000", 1, 0, [(9, 20240103, "某公司公告", "600000")]))]))
# A review record (the pushed intraday record) taken at 10:50:45: the quote
# values, a trade group of two trades and the best queue levels; option bit 8
# replays it (and a copy a minute later) in each pane that replays.
review_values = [0.0] * 66
review_values[0], review_values[2], review_values[5] = 53.0, 53.8, 335725.0
review_values[21], review_values[28] = 150700.0, 185025.0
review_record = struct.pack("<ii", 600000, 105045) + struct.pack("<ff", 1.0e6, 0.5) + bytes(4) + struct.pack("<66f", *review_values)
review_record += bytes([1]) + bytes(292 - len(review_record) - 1)
review_record += struct.pack("<ii", 0, 1) + struct.pack("<ii", 105040, 2) + struct.pack("<ffb3x", 53.81, 600, 1) \
    + struct.pack("<ffb3x", 53.80, 444, -1) + bytes(24)
review_record += bytes(3660 - len(review_record)) + struct.pack("<ifi", 105044, 53.81, 3) + struct.pack("<50f", *([100.0] * 50))
review_record += bytes(4084 - len(review_record))
for pane in ["inout-vol", "quote10", "tick-detail", "l2-rank"]:
    put("pane_replies", pane + "-replay", pane_input(pane, 8, 400, 500, review_record, []))

# -- files of the application folder (file, date word, eight names, bytes)
def news_record(news_id, date, title, code="600000", category=1):
    return (struct.pack("<hhiii", category, 0, news_id, date, 93000) + fixed(title, 256) + fixed(code, 10)
            + fixed("作者", 256) + fixed("来源", 256) + bytes(2))


names = b"".join(fixed(n, 8) for n in ["浦发银行", "万科Ａ", "重庆路桥", "獐 子 岛", "ST鑫龙", "a1b2c3d4", "銮", "x"])
put("app_files", "news-list", bytes([0]) + struct.pack("<H", 103) + names
    + news_record(17, 20240103, "浦发银行公告") + news_record(18, 20240103, "新股快讯", "null") + news_record(5, 20231201, "旧闻"))
# a list cut by a crash in its third record, and one with a stray byte that
# puts the records after it out of step
put("app_files", "news-cut", bytes([0]) + struct.pack("<H", 103) + names
    + news_record(17, 20240103, "浦发银行公告") + news_record(18, 20240103, "新股快讯") + news_record(19, 20240103, "三")[:300])
put("app_files", "news-shifted", bytes([0]) + struct.pack("<H", 103) + names
    + news_record(17, 20240103, "甲") + b"x" + news_record(18, 20240103, "乙"))
put("app_files", "news-dup", bytes([0]) + struct.pack("<H", 103) + names + news_record(17, 20240103, "甲") * 2)
put("app_files", "hzk", bytes([1]) + struct.pack("<H", 0) + names + gbk("Y銮\r\nL鑫\nZ\n\n" + "X" * 40 + "\r\n"))
put("app_files", "colours", bytes([2]) + struct.pack("<H", 0) + names + struct.pack("<128I", *[0x00FFFFFF - i * 0x20202 for i in range(128)]))
put("app_files", "colours-short", bytes([2]) + struct.pack("<H", 0) + names + struct.pack("<5I", 0xFF000000, 0x12345678, 1, 2, 3) + b"\x01")

# -- the account book (reader, the stock's day file as a run, the bytes)
def account_record(seq, date, op, code, price, quantity, rate, fee, amount, remark=""):
    return (struct.pack("<iih", seq, date, op) + fixed(code, 10) + struct.pack("<fiffd", price, quantity, rate, fee, amount)
            + fixed(remark, 80))


def account_file(records, currency="CN"):
    body = b"".join(records)
    return (b"HRMANA\0\0" + struct.pack("<ii", 2, len(body)) + fixed("pw", 14) + fixed(currency, 10) + body)


last_bars = run(bar(20240102, 10500, 10000) + bar(20240103, 10800, 10500))
account_ops = [account_record(1, 1704153600, 1, "", 0, 0, 0, 0, 100000.0, "存入"),
               account_record(2, 1704240000, 3, "0600000", 10.2, 1000, 0.001, 5.0, 10200.0),
               account_record(3, 1704326400, 4, "0600000", 10.8, 400, 0.001, 5.0, 4320.0),
               account_record(4, 1704412800, 5, "0600000", 0, 0, 2.5, 0, 150.0),
               account_record(5, 1704499200, 6, "0600000", 0, 0, 3.0, 0, 0),
               account_record(6, 1704585600, 7, "0600000", 8.0, 0, 2.0, 0, 0),
               account_record(7, 1704672000, 2, "", 0, 0, 0, 0, 5000.0),
               account_record(8, 1704758400, 3, "1000002", 7.5, 200, 0.001, 5.0, 1500.0)]
put("account_file", "account", bytes([0]) + last_bars + account_file(account_ops))
put("account_file", "account-cut", bytes([0]) + last_bars + account_file(account_ops)[:-50])
# one day's sale beside its dividend, bonus and rights issue, in the orders a
# user may enter them: each action is owed to the holding before the day
exdate_ops = [account_record(1, 1704153600, 1, "", 0, 0, 0, 0, 100000.0),
              account_record(2, 1704240000, 3, "0600000", 10.0, 1000, 0, 0, 10000.0),
              account_record(3, 1704240000, 3, "1000002", 10.0, 1000, 0, 0, 10000.0),
              account_record(4, 1704326400, 6, "0600000", 0, 0, 2.0, 0, 0),
              account_record(5, 1704326400, 4, "0600000", 8.0, 1100, 0, 0, 8800.0),
              account_record(6, 1704326400, 5, "0600000", 0, 0, 3.0, 0, 0),
              account_record(7, 1704326400, 7, "0600000", 5.0, 0, 2.0, 0, 0),
              account_record(8, 1704326400, 4, "1000002", 8.0, 400, 0, 0, 3200.0),
              account_record(9, 1704326400, 5, "1000002", 0, 0, 3.0, 0, 0),
              account_record(10, 1704326400, 3, "1000002", 9.0, 500, 0, 0, 4500.0)]
put("account_file", "account-exdate", bytes([0]) + last_bars + account_file(exdate_ops))
put("account_file", "account-v1", bytes([0]) + run(b"") + b"HRMANA\0\0" + struct.pack("<ii", 1, 124) + bytes(24) + account_ops[1])


def old_record(date, op, code, v20, v24, v28, v32, remark=""):
    return struct.pack("<iih", 0, date, op) + fixed(code, 10) + struct.pack("<ifff", v20, v24, v28, v32) + bytes(10) + fixed(remark, 82)


old_account = fixed("oldpw", 8) + b"".join([old_record(20040105, 2, "", 0, 0, 0, 50000), old_record(20040106, 0, "0600000", 500, 9.5, 0.002, 4750),
                                            old_record(20040110, 1, "0600000", 200, 10.5, 0.002, 2100), old_record(20040115, 4, "0600000", 0, 3, 0, 1.2),
                                            old_record(20040120, 5, "0600000", 6, 2, 0, 6.5), old_record(750101, 3, "", 0, 0, 0, 100)])
put("account_file", "old", bytes([1]) + last_bars + old_account)
put("account_file", "old-folder", bytes([2]) + last_bars + old_account)
put("account_file", "text", bytes([3]) + last_bars + gbk(
    "2024-01-02\t存款\t\t\t\t\t\t100000.00\t投入\r\n2024-01-03\t买入\t0600000 浦发银行\t1000股\t价格￥10.20\t\t\t10200.00\t\r\n"
    "2024-01-04\t卖出\t0600000 浦发银行\t400股\t价格￥10.80\t\t\t4320.00\t\n2024-01-05\t分红\t0600000\t十派2.5元\n"))
# the export's own lines: the plain format alone (a trade may end at its
# amount, a dividend at its rate), then with the fields after it (a trade's
# tax rate and fee, the shares a rights issue took, figures the two decimals
# round, a time of day, a deposit's remark) and the closing field, then lines
# cut short or with added fields that cannot be read, then exports cut short
# inside their last line
plain_lines = ("0001\t2010-05-04  存款\t100000.00元\r\n"
               "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )\r\n"
               "0003\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t(  )\r\n"
               "0004\t2010-05-04  分红\t0600000 浦发银行\t十派5.00\t(  )\r\n"
               "0005\t2010-05-04  送股\t0600000 浦发银行\t十送3.00\t(  )\r\n"
               "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )\r\n"
               "0007\t2010-05-04  卖出\t0600000 浦发银行\t100股\t11.00元\t收回1100.00元\r\n"
               "0008\t2010-05-04  分红\t0600000 浦发银行\t十派1.50\r\n")
put("account_file", "text-plain", bytes([3]) + last_bars + gbk(plain_lines))
exact_lines = ("0001\t2010-05-04  存款\t100000.00元\t( 工资 )\t金额100000.004元\t完\r\n"
               "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )\t税率0\t手续费15元\t完\r\n"
               "0003\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t(  )\t税率0.001\t手续费5元\t完\r\n"
               "0004\t2010-05-04  分红\t0600000 浦发银行\t十派0.12\t(  )\t每十股1.2345\t金额150元\t完\r\n"
               "0005\t2010-05-04  送股\t0600000 浦发银行\t十送3.00\t(  )\t数量180股\t完\r\n"
               "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.33\t(  )\t价格8.333元\t金额833.3元\t数量100股\t完\r\n"
               "0007\t2010-05-04  卖出\t1000002 万科Ａ\t100股\t1.23元\t收回118.00元\t(  )\t时刻1272940200\t价格1.234元\t税率0\t手续费5元\t完\r\n"
               "0008\t2010-05-04  配股\t0600000 浦发银行\t十配3.00\t价格￥0.00\t(  )\t价格0.00048828515元\t金额0元\t数量1107296375股\t完\r\n"
               "0009\t2010-05-04  取款\t100.00元\t( 取现 )\t时刻1272958200\t完\r\n")
put("account_file", "text-exact", bytes([3]) + last_bars + gbk(exact_lines))
put("account_file", "text-damaged", bytes([3]) + last_bars + gbk(
    "0001\t2010-05-04  存款\t100000.00元\r\n"
    "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )\t税率0\t手续费15元\r\n"
    "0003\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t( \r\n"
    "0004\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )\t价格8.125元\t完\r\n"
    "0005\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )\t数量1e3股\t完\r\n"
    "0006\t2010-05-04  存款\t5.00元\t时刻1272000000\t完\r\n"
    "0007\t2010-05-04  分红\t0600000 浦发银行\t十派0.12\t(  )\t每十股1.23\r\n"
    "0008\t2010-05-04  分红\t0600000 浦发银行\t十派1.2\r\n"
    "0009\t1800-05-04  存款\t5.00元\r\n"
    "0010\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回"))
cut_sell = exact_lines.index("\t税率0.001")
cut_dividend = exact_lines.index("\t每十股1.2345") + len("\t每十股1.23")
cut_deposit = exact_lines.index("\t时刻1272958200")
put("account_file", "text-cut-before-rate", bytes([3]) + last_bars + gbk(exact_lines[:cut_sell]))
put("account_file", "text-cut-in-rate", bytes([3]) + last_bars + gbk(exact_lines[:cut_dividend]))
put("account_file", "text-cut-at-time", bytes([3]) + last_bars + gbk(exact_lines[:cut_deposit]))
# remarks a user can type holding what a remark field ends in: 输出 shows the
# " )" full width in the field and writes the remark as typed after it; an
# export cut inside such a remark, or just after it as the previous export
# wrote it; an account whose remarks hold a " )", a tab before a ")" and half
# a character before one
remark_lines = ("0001\t2010-05-04  存款\t100000.00元\t( 工资 ） )\t备注工资 )\t完\r\n"
                "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 止盈 ） 部分 )\t备注止盈 ) 部分\t税率0\t手续费15元\t完\r\n"
                "0003\t2010-05-04  分红\t0600000 浦发银行\t十派5.00\t( a ）b ） )\t备注a )b )\t完\r\n"
                "0004\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  ） )\t备注 )\t数量100股\t完\r\n"
                "0005\t2010-05-04  送股\t0600000 浦发银行\t十送3.00\t( ( 补 )\t完\r\n"
                "0006\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t( 完 )\t税率0.001\t手续费5元\t完\r\n"
                "0007\t2010-05-04  取款\t100.00元\t( a,b，c )\t完\r\n")
put("account_file", "text-remark-parenthesis", bytes([3]) + last_bars + gbk(remark_lines))
remark_buy = remark_lines.splitlines(keepends=True)[1]
put("account_file", "text-remark-cut", bytes([3]) + last_bars + gbk(remark_buy[:remark_buy.index("） 部分") + 1]))
put("account_file", "text-remark-cut-previous", bytes([3]) + last_bars + gbk(
    "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 止盈 )"))
put("account_file", "text-remark-previous", bytes([3]) + last_bars + gbk(
    "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 止盈 ) 部分 )\t税率0\t手续费15元\t完\r\n"
    "0003\t2010-05-04  分红\t0600000 浦发银行\t十派5.00\t( a ) )\r\n"))


def with_remark(record, raw):
    return record[:-80] + raw[:79].ljust(80, b"\0")


put("account_file", "account-remarks", bytes([0]) + last_bars + account_file([
    account_record(1, 1704153600, 1, "", 0, 0, 0, 0, 100000.0, "工资 )"),
    account_record(2, 1704240000, 3, "0600000", 10.2, 1000, 0.001, 5.0, 10200.0, "止盈 ) 部分"),
    with_remark(account_record(3, 1704326400, 4, "0600000", 10.8, 400, 0.001, 5.0, 4320.0), gbk("补") + b"\t)"),
    with_remark(account_record(4, 1704412800, 5, "0600000", 0, 0, 2.5, 0, 150.0), gbk("补") + b"\x81)"),
    account_record(5, 1704499200, 7, "0600000", 8.0, 100, 2.0, 0, 800.0, " ) ) )"),
    account_record(6, 1704585600, 6, "0600000", 0, 0, 3.0, 0, 0, "( 补")]))

# -- the HTTP data server's replies to the download steps (step, options,
# then replies: a framing byte, 0 framed, 1 without a length, 2 a length
# too long, 3 too short, 4 raw, 5 a server error, and a body run)
def http_input(step, options, replies):
    return bytes([step, options]) + b"".join(bytes([framing]) + run(body) for framing, body in replies)


le = lambda fmt, *v: struct.pack("<" + fmt, *v)
info_text = gbk("浦发银行(600000) 公司资料\r\n主营业务：银行")
put("http_replies", "info", http_input(0, 0, [(0, le("iii", 2, 600000, len(info_text)) + info_text
                                                   + le("ii", 1000002, 5) + b"abcde")]))
put("http_replies", "info-refused", http_input(0, 0, [(0, le("i", 1))]))
put("http_replies", "info-cut", http_input(0, 0, [(2, le("iii", 2, 600000, 4000) + info_text)]))
put("http_replies", "annual", http_input(1, 0, [(1, le("iii", 2, 600000, 9) + b"%PDF-1.4\n")]))
http_bars = b"".join(bar(20240102 + d, 10000 + 25 * d, 10000) for d in range(4))
put("http_replies", "day-bars", http_input(2, 1, [(0, le("iii", 0, 600000, 4) + http_bars + le("ii", 1000002, 1) + http_bars[:56])]))
put("http_replies", "minute-bars", http_input(2, 2, [(0, le("iii", 0, 600000, 7) + minute_bars)]))
put("http_replies", "day-bars-cut", http_input(2, 1, [(3, le("iii", 0, 600000, 4) + http_bars)]))
trend = b"".join(le("i", 930 + i) + le("5f", 10.0 + 0.01 * i, 100.0 * i, 1000.0 * i, 10.0, 0.0) + bytes(4) for i in range(5))
put("http_replies", "trend", http_input(3, 0, [(0, le("i", 0) + trend), (0, bytes(88)), (1, le("i", 0) + trend[:40]),
                                               (0, le("22f", *[float(i) for i in range(22)]))]))
put("http_replies", "news", http_input(4, 0, [(0, zip_of([("05061234.txt", gbk("1 标题 2 3 4 5 6 7 8-正文\n正文内容"))]))]))
put("http_replies", "basics", http_input(5, 0, [(0, gbk("600000 2900000 2000000 0.85 7.5 x 银行业务 谨慎持有\n"
                                                        "000002 1000 900 0.1 2 y 地产 关注\r\n00000 1\n"))]))
update_body = le("H", 2) + fixed("Update.des", 260) + le("I", 5) + b"hello" + fixed("..\\evil", 260) + le("I", 1) + b"x"
update_package = lzss(update_body)
put("http_replies", "new-version", http_input(6, 0, [(0, le("iii", 344, -1, len(update_package)) + update_package)]))
put("http_replies", "value-data", http_input(7, 0, [(0, le("22f", *[float(i) for i in range(22)]))]))
put("http_replies", "raw", http_input(0, 0, [(4, b"HTTP/1.1 200 OK\r\nContent-Length: 8\r\nContent-Range: bytes 0-7/8\r\n\r\n"
                                              + le("ii", 2, 600000))]))

# -- the settings file as start-up and the login read it
def settings_input(options, clear, ini):
    return bytes([options]) + struct.pack("<H", len(clear)) + clear + ini


put("settings", "saved-user", settings_input(0, b"secret1", gbk(
    "[System]\r\nUserName=demo\r\nAddress=127.0.0.1\r\nLock=1\r\nPassword=demo\r\nValueDate=20240105\r\n"
    "[Host]\r\nHosttotal=2\r\nIP1=主站一(127.0.0.1)\r\nIP2=主站二(10.0.0.2)\r\n"
    "[Proxy]\r\nUse=1\r\nAddress=10.0.0.9\r\nPort=1081\r\nUserName=px\r\nPassword=pxpass\r\n"
    "[User]\r\nColor=深蓝\r\n")))
put("settings", "stored-secret", settings_input(1, b"", gbk(
    "[System]\r\nLock=1\r\nPassword={aes-gcm}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nInitPassword=\r\n")))
put("settings", "big-counts", settings_input(0, "密码".encode("gbk"), gbk(
    "[Host]\r\nHosttotal=99999\r\nIP1=(\r\nIP2=)(\r\n[WebNotKey]\r\nstrcount=-5\r\n"
    "[Settings]\r\nMaxScrollCount=70000\r\nPankouRefreshTime=-1\r\n[Proxy]\r\nPort=99999\r\n"
    "[User]\r\nColor=..\\..\\x\r\n")))
put("settings", "empty", settings_input(0, b"", b""))
# damaged: control bytes in a value, a line cut at the end, zeros of a power cut
put("settings", "damaged", settings_input(0, b"", gbk("[System]\r\nUserName=ab") + b"\x00\x13\xff\r\nLock=1\r\nUserNa"))
put("settings", "zeros", settings_input(0, b"", bytes(300)))

# -- a file task's transfer: the local file's length and fill, then replies
def file_task_input(local, fill, replies):
    return le("H", local) + bytes([fill]) + b"".join(bytes([shape]) + run(body) for shape, body in replies)


day_file = b"".join(bar(20240102 + i, 1000 + i) for i in range(4))
put("file_task", "whole", file_task_input(0, 0, [(0, day_file)]))
put("file_task", "resumed", file_task_input(56, 7, [(1, day_file[56:])]))
put("file_task", "complete", file_task_input(len(day_file), 1, [(2, day_file)]))
put("file_task", "longer-fetched-anew", file_task_input(300, 1, [(2, day_file), (0, day_file)]))
put("file_task", "emptied-on-server", file_task_input(100, 9, [(2, b""), (3, b"")]))
put("file_task", "range-ignored", file_task_input(100, 9, [(3, b"")]))
put("file_task", "not-found", file_task_input(10, 2, [(4, b"")]))
put("file_task", "raw-lying-range", file_task_input(56, 3, [(5, b"HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\n"
                                                               b"Content-Range: bytes 50-59/60\r\n\r\n0123456789")]))
put("file_task", "huge-announced", file_task_input(0, 0, [(5, b"HTTP/1.1 200 OK\r\nContent-Length: 209715200\r\n\r\n"
                                                              + bytes(2000))]))
put("file_task", "not-whole-records", file_task_input(56, 4, [(0, day_file + b"x")]))
put("file_task", "resumed-past-the-bound", file_task_input(112, 4, [(5, b"HTTP/1.1 206 Partial Content\r\n"
                                                                      b"Content-Length: 1792000\r\nContent-Range: "
                                                                      b"bytes 112-1792111/1792112\r\n\r\n" + bytes(1000))]))

# -- the update list INDEX.ini
put("update_list", "usual", b"[system]\r\nFileCount=2\r\n[File1]\r\nSrc=Update.des\r\nTarget=Update\\Update.des\r\n"
                            b"Exec=0\r\n[File2]\r\nSrc=notes.txt\r\nTarget=Update\\notes.txt\r\nExec=0\r\n")
put("update_list", "claims-many", b"[system]\r\nFileCount=5226\r\n")
# a target whose path does not fit a task's field: counted, and out of the list
put("update_list", "path-too-long", b"[system]\r\nFileCount=2\r\n[File1]\r\nSrc=a\r\nTarget=Update\\" + b"a" * 120
    + b"\\" + b"b" * 120 + b"\\c.txt\r\nExec=0\r\n[File2]\r\nSrc=b\r\nTarget=Update\\b.txt\r\nExec=0\r\n")
put("update_list", "hostile", b"[system]\r\nFileCount=6\r\n[File1]\r\nSrc=tool.exe\r\nTarget=Update\\tool.exe\r\nExec=1\r\n"
                              b"[File2]\r\nSrc=a\r\nTarget=User\\account\\me.dat\r\nExec=20\r\n"
                              b"[File3]\r\nSrc=a\r\nTarget=TVORK.ini\r\nExec=0\r\n"
                              b"[File4]\r\nSrc=a\r\nTarget=..\\outside\r\nExec=20\r\n"
                              b"[File5]\r\nSrc=old\r\nTarget=update/old.txt\r\nExec=20\r\n"
                              b"[File6]\r\nSrc=..\\x\r\nTarget=Update\\x\r\nExec=2\r\n")
put("update_list", "through-link", b"[system]\r\nFileCount=4\r\n[File1]\r\nSrc=a\r\nTarget=Update\\lnk\\victim.txt\r\nExec=20\r\n"
                                   b"[File2]\r\nSrc=a\r\nTarget=Update\\lnk\\new.txt\r\nExec=0\r\n"
                                   b"[File3]\r\nSrc=a\r\nTarget=update/LNK/sub/new.txt\r\nExec=0\r\n"
                                   b"[File4]\r\nSrc=a\r\nTarget=Update\\notes.txt\r\nExec=0\r\n")

# -- the SOCKS proxy's replies to the client's negotiation (socket and kind:
# bit 0 the quote-server socket, the rest % 3 the kind from SOCKS4; the host
# form, 1 a host name; target address and port; proxy user and password;
# then replies: an action byte, 0 sent, 1 sent and closed, 2 closed, 3 reset,
# and a run of bytes)
def socks_input(socket, kind, replies, host=0, target=b"\x7f\x00\x00\x01", port=32000, user=b"", password=b""):
    head = bytes([(kind - 100) * 2 + socket, host]) + target + struct.pack(">H", port)
    return head + run(user) + run(password) + b"".join(bytes([action]) + run(body) for action, body in replies)


socks5_bound = b"\x05\x00\x00\x01\x7f\x00\x00\x01\x9c\x40"
socks4_granted = b"\x00\x5a\x7d\x00\x7f\x00\x00\x01"
put("socks_replies", "socks5", socks_input(0, 101, [(0, b"\x05\x00"), (0, socks5_bound)]))
put("socks_replies", "socks5-quote", socks_input(1, 101, [(0, b"\x05\x00"), (0, socks5_bound)], port=7709))
put("socks_replies", "socks5-password", socks_input(1, 102, [(0, b"\x05\x02"), (0, b"\x01\x00"), (0, socks5_bound)],
                                                    user=b"alice", password=b"s3cret"))
put("socks_replies", "socks5-long-user", socks_input(0, 102, [(0, b"\x05\x02"), (0, b"\x01\x00"), (0, socks5_bound)],
                                                     user=b"abcdefghijklmnopqrstuvwxy", password=b"0123456789ABCDEFGHIJKLMNO"))
put("socks_replies", "socks4", socks_input(0, 100, [(0, socks4_granted)]))
put("socks_replies", "socks4-host-name", socks_input(1, 100, [(0, socks4_granted)], host=1))
# A greeting refused (no acceptable method), the user-name greeting answered
# without authentication (as a proxy without accounts does), then SOCKS4.
put("socks_replies", "rotation", socks_input(0, 101, [(0, b"\x05\xff"), (0, b"\x05\x00"), (0, socks4_granted)]))
put("socks_replies", "wrong-password", socks_input(0, 102, [(0, b"\x05\x02"), (0, b"\x01\x01")], user=b"alice", password=b"x"))
put("socks_replies", "target-refused", socks_input(0, 101, [(0, b"\x05\x00"), (0, b"\x05\x05\x00\x01" + bytes(6))]))
put("socks_replies", "socks4-rejected", socks_input(1, 100, [(0, b"\x00\x5b" + bytes(6))]))
put("socks_replies", "http-proxy", socks_input(0, 101, [(0, b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")] * 3))
put("socks_replies", "one-byte", socks_input(0, 101, [(0, b"\x05")]))
put("socks_replies", "closed", socks_input(0, 101, [(0, b"\x05\x00"), (2, b"")]))
put("socks_replies", "reset", socks_input(1, 102, [(0, b"\x05\x02"), (3, b"")], user=b"bob", password=b"pw"))
put("socks_replies", "reply-then-close", socks_input(0, 101, [(1, b"\x05\x00")]))
put("socks_replies", "long-reply", socks_input(0, 101, [(0, b"\x05\x00" + bytes(110))]))

# -- the sector index names "Group\板块指数.BIM": length shape, fill, records
def sector_index_input(shape, fill, records):
    out = bytes([shape, fill, len(records)])
    for code, name in records:
        out += le("I", code & 0xFFFFFFFF) + run(gbk(name))
    return out


put("sector_index_file", "usual", sector_index_input(0, 0, [(991001, "银行行业"), (991002, "地产行业"), (992001, "上海地域"),
                                                            (993001, "网络概念")]))
put("sector_index_file", "led-and-repeated", sector_index_input(0, 0, [(991001, "_银行"), (991001, "重复"), (993999, "__末")]))
put("sector_index_file", "names-without-nul", sector_index_input(0, 0x41, [(991005, "钢铁"), (992002, "")]))
put("sector_index_file", "byte-short", sector_index_input(1, 0, [(991001, "银行")]))
put("sector_index_file", "out-of-range", sector_index_input(0, 0, [(990999, "下"), (994000, "上"), (-1, "负")]))


# -- the new version's description "Update\Update.des": answer/presence, bytes
def update_description(name, version, tail=b""):
    return (name + bytes(100))[:100] + le("f", version) + bytes(4 + 1024) + tail


put("update_offer", "declined", bytes([0]) + update_description(gbk("TavrinOrlesk证券分析系统"), 3.10))
put("update_offer", "accepted", bytes([1]) + update_description(gbk("TavrinOrlesk证券分析系统"), 3.10))
put("update_offer", "cut-character", bytes([0]) + update_description(gbk("证" * 49) + b"\xd6", 4.0))
put("update_offer", "full-name", bytes([0]) + update_description(b"N" * 100, 2.5))
put("update_offer", "short", bytes([1]) + gbk("新版"))
put("update_offer", "missing", bytes([2]))


def kline_settings(cx, cy, code, close, kind, ini):
    return bytes([cx, cy]) + struct.pack("<H", len(code)) + code + bytes([close, kind]) + ini


put("kline_settings", "typed", kline_settings(100, 100, b"KDJ", 200, 2, gbk(
    "[HisPic]\r\nKLineType=1\r\nChartNum=3\r\nChart1=SMX\r\nChart2=NDB\r\nChart3=XDT\r\n")))
put("kline_settings", "seventh", kline_settings(150, 120, b"RSI", 3, 0, gbk(
    "[HisPic]\r\nChartNum=7\r\nChart1=SMX\r\nChart2=NDB\r\nChart3=XDT\r\nChart4=VOL\r\nChart5=KDJ\r\n"
    "Chart6=BIAS\r\nChart7=MACD\r\nChart7H=0\r\n")))
put("kline_settings", "odd-values", kline_settings(0, 0, b"", 0, 4, gbk(
    "[HisPic]\r\nKLineType=-9\r\nChartNum=99999999999\r\nChart1=\r\nChart1H=abc\r\nChart2=" + "长" * 80 +
    "\r\nChart2H=-300\r\nVOLName=AVOL\r\n")))
put("kline_settings", "one-pane-closed", kline_settings(60, 40, b"MA", 0, 1, gbk(
    "[HisPic]\r\nChartNum=1\r\nChart1=KDJ\r\nChart1H=500\r\n")))
put("kline_settings", "no-section", kline_settings(10, 10, b"BOLL", 1, 3, b""))
