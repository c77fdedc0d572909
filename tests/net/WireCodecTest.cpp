// The wire header, the field functions, the frame codec over byte spans and
// the typed bodies, without sockets.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "TestSupport.h"
#include "net/FrameCodec.h"
#include "net/MessageBodies.h"
#include "net/ReqHeader.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Header(const ReqHeader& h)
{
    Bytes out(REQ_HEADER_SIZE);
    // The returned size is checked here as well, so each test that builds a header also checks
    // that the builder reports 50 bytes.
    EXPECT_EQ(BuildReqHeader(out.data(), h), REQ_HEADER_SIZE);
    return out;
}

Bytes Message(DWORD serial, WORD type, const Bytes& body, BYTE flags = 0)
{
    // The body length is not passed to MakeReqHeader. BuildMessage takes it from the body, which
    // is why a decoder can later find the end of the message.
    Bytes out = BuildMessage(MakeReqHeader(serial, type, flags), body);
    EXPECT_EQ(out.size(), REQ_HEADER_SIZE + body.size());
    return out;
}

TEST(ReqHeader, DefaultHeaderAndWireLayout)
{
    ReqHeader h;
    // Filling the struct with 0x5A first exposes a field that InitReqHeader leaves alone: it would
    // show up in the reserved or tail bytes, which must be 0.
    std::memset(&h, 0x5A, sizeof(h));
    InitReqHeader(h);
    h.dwSerial = 0x01020304;
    h.wType = 11002;
    h.dwBodyLen = 68;
    h.byFlags = 0x03;
    h.dwSession = 0xA1B2C3D4;
    Bytes w = Header(h);
    // The two tags come from InitReqHeader, and the rest is stored high byte first: serial
    // 01020304, type 11002 as 2A FA, body length 68 as 00 00 00 44.
    const Bytes expectStart = {0x01, 0x58, 0x02, 0x10, 0x01, 0x02, 0x03, 0x04, 0x2A, 0xFA, 0x00, 0x00, 0x00, 0x44};
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 14), expectStart);
    for (int i = 14; i < 34; ++i) EXPECT_EQ(w[i], 0) << "reserved byte " << i;
    EXPECT_EQ(w[34], 0x03);
    // The session value is not aligned: it starts right after the flags.
    EXPECT_EQ(Bytes(w.begin() + 35, w.begin() + 39), (Bytes{0xA1, 0xB2, 0xC3, 0xD4}));
    for (int i = 39; i < 50; ++i) EXPECT_EQ(w[i], 0) << "tail byte " << i;
}

TEST(ReqHeader, ParsesForeignTagsAndReservedFieldsAndRebuildsThemUnchanged)
{
    Bytes w(REQ_HEADER_SIZE);
    // The pattern gives neighbouring bytes different values, so a field read from the wrong offset
    // shows. Byte 34, for example, is 0x11 * 4 + 34 = 0x66.
    for (int i = 0; i < REQ_HEADER_SIZE; ++i) w[i] = static_cast<BYTE>(0x11 * (i % 15) + i);
    w[0] = 0xDE;
    w[1] = 0xAD;
    ReqHeader h;
    EXPECT_EQ(ParseReqHeader(h, w.data()), REQ_HEADER_SIZE);
    // Parsing accepts tags other than the default ones and keeps them, so checking them would be
    // up to the caller.
    EXPECT_EQ(h.wTag1, 0xDEAD);
    DWORD serial;
    // The expected serial is read straight from offset 4, independently of the parser: bytes 48 5A
    // 6C 7E give 0x485A6C7E.
    GetNetField(&serial, w.data() + 4, 4);
    EXPECT_EQ(h.dwSerial, serial);
    EXPECT_EQ(h.byFlags, w[34]);
    EXPECT_EQ(std::memcmp(h.abReserved, w.data() + 39, 11), 0);
    // The round trip covers the whole header. A byte that the struct did not keep would come back
    // changed.
    EXPECT_EQ(Header(h), w);
}

TEST(ReqHeader, NetFieldWidths)
{
    const BYTE src[] = {0x12, 0x34, 0x56, 0x78};
    DWORD d = 0;
    WORD w = 0;
    BYTE b = 0;
    EXPECT_EQ(GetNetField(&d, src, 4), 4);
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_EQ(GetNetField(&w, src, 2), 2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(GetNetField(&b, src + 1, 1), 1);
    EXPECT_EQ(b, 0x34);
    // Any width but 1 and 4 reads 16 bits.
    EXPECT_EQ(GetNetField(&w, src + 2, 3), 3);
    // Only 56 and 78 are read, although the call returns the 3 it was given. A real three-byte
    // read would run past the end of src.
    EXPECT_EQ(w, 0x5678);

    BYTE out[4] = {};
    DWORD dv = 0xCAFEBABE;
    WORD wv = 0xBEEF;
    EXPECT_EQ(PutNetField(out, &dv, 4), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xCA, 0xFE, 0xBA, 0xBE}));
    EXPECT_EQ(PutNetField(out, &wv, 2), 2);
    // A width of 2 writes two bytes and leaves the rest alone, so BA BE remains from the four-byte
    // write before.
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xBE, 0xEF, 0xBA, 0xBE}));
}

// -- frame codec

TEST(FrameCodec, NeedMoreUntilTheHeaderAndTheBodyAreWhole)
{
    Bytes m = Message(42, 11010, Bytes(20, 0x33));
    // Tries each cut from the empty span up to one byte short of the 70. From 50 bytes on the
    // header is reported as known, though the status stays NeedMore.
    for (size_t n = 0; n < m.size(); ++n) {
        FrameResult r = DecodeFrame(std::span<const BYTE>(m.data(), n));
        EXPECT_EQ(r.status, FrameStatus::NeedMore) << n;
        EXPECT_EQ(static_cast<bool>(r.bHeaderKnown), n >= 50) << n;
    }
    FrameResult r = DecodeFrame(m);
    ASSERT_EQ(r.status, FrameStatus::Frame);
    // The length counts header and body together, 50 + 20, so it is also the distance to the next
    // frame.
    EXPECT_EQ(r.nLength, 70);
    EXPECT_EQ(r.header.dwSerial, 42u);
    EXPECT_EQ(r.header.wType, 11010);
}

TEST(FrameCodec, MergedFramesDecodeOneAfterAnother)
{
    Bytes stream;
    for (DWORD serial : {7u, 8u, 9u}) {
        // The serial is also the body's length and its fill byte, so the check in the loop can
        // tell whether a body belongs to its header.
        Bytes m = Message(serial, 11123, Bytes(serial, static_cast<BYTE>(serial)));
        stream.insert(stream.end(), m.begin(), m.end());
    }
    // The frames are 57, 58 and 59 bytes long. After the cut the third still has its full header
    // but only 6 of its 9 body bytes.
    stream.resize(stream.size() - 3);  // the third is cut short
    std::vector<DWORD> serials;
    size_t at = 0;
    for (;;) {
        FrameResult r = DecodeFrame(std::span<const BYTE>(stream).subspan(at));
        // A status other than Frame has to end the loop, because there is then no frame length to
        // move on by. An empty remainder would end it the same way.
        if (r.status != FrameStatus::Frame) {
            EXPECT_EQ(r.status, FrameStatus::NeedMore);
            break;
        }
        serials.push_back(r.header.dwSerial);
        EXPECT_EQ(stream[at + 50], static_cast<BYTE>(r.header.dwSerial)) << "body follows its own header";
        at += static_cast<size_t>(r.nLength);
    }
    EXPECT_EQ(serials, (std::vector<DWORD>{7, 8}));
    EXPECT_EQ(at, 50u + 7 + 50 + 8);
}

TEST(FrameCodec, BodyLengthsAtTheLimits)
{
    struct Row
    {
        DWORD body;
        FrameStatus status;
    };
    // Only the header is passed in, so a body length of 0 is already a whole frame and other
    // accepted lengths wait for more. The last row guards against overflow: adding 50 to
    // 0xFFFFFFFF in 32 bits would wrap to 49.
    const Row rows[] = {
        {0, FrameStatus::Frame},
        {static_cast<DWORD>(MAX_BODY_SIZE), FrameStatus::NeedMore},
        // passes the header test but can never be held whole
        {static_cast<DWORD>(MAX_BODY_SIZE + 1), FrameStatus::NeedMore},
        {8192, FrameStatus::NeedMore},
        {8193, FrameStatus::BadFrame},
        {0xFFFFFFFF, FrameStatus::BadFrame},
    };
    for (const Row& row : rows) {
        ReqHeader h;
        InitReqHeader(h);
        h.dwBodyLen = row.body;
        Bytes w = Header(h);
        EXPECT_EQ(DecodeFrame(w).status, row.status) << row.body;
    }
}

// -- bodies

Bytes Fixed(const char* text, size_t width)
{
    // The buffer starts as zeros, so the text is padded to its width. The text must not be longer
    // than the width, and one that fills it has no terminating zero.
    Bytes out(width, 0);
    std::memcpy(out.data(), text, std::strlen(text));
    return out;
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes Word(WORD w)
{
    // High byte first, as on the wire: 7709 becomes 1E 1D.
    return {BYTE(w >> 8), BYTE(w)};
}

TEST(MessageBodies, AuthReplyWithTextSkipsSixtyFourBytes)
{
    Bytes body = Fixed("notice", 64);
    Append(body, Word(11));
    Append(body, Fixed("10.1.2.3", 20));
    Append(body, Word(7709));
    AuthReply r;
    // The flag shifts everything behind the text: kind at 64, address at 66, port at 86. Without
    // it the kind would be at 0.
    ASSERT_TRUE(DecodeAuthReply(REQ_FLAG_TEXT, body, r));
    EXPECT_EQ(r.strText, "notice");
    EXPECT_EQ(r.wKind, 11);
    EXPECT_EQ(r.strAddress, "10.1.2.3");
    EXPECT_EQ(r.wPort, 7709);
    // address at body offset 66
    EXPECT_EQ(body[66], '1');
    // Encoding the decoded reply must give the same 88 bytes, the zero padding of both text fields
    // included.
    EXPECT_EQ(EncodeAuthReply(r), body);
    EXPECT_EQ(AuthReplyFlags(r), REQ_FLAG_TEXT);
}

TEST(MessageBodies, AuthReplyShortBodiesAreRejectedInsideTheBody)
{
    Bytes body = Word(11);
    Append(body, Fixed("127.0.0.1", 20));
    Append(body, Word(9000));
    AuthReply r;
    // The body is 2 + 20 + 2 = 24 bytes, and kind 11 needs them all, so each shorter length from 0
    // to 23 must be refused.
    for (size_t n = 0; n < body.size(); ++n)
        EXPECT_FALSE(DecodeAuthReply(0, std::span<const BYTE>(body.data(), n), r)) << n;
    EXPECT_TRUE(DecodeAuthReply(0, body, r));
    // another server kind needs no address
    EXPECT_TRUE(DecodeAuthReply(0, Word(12), r));
    EXPECT_EQ(r.wKind, 12);
    // a failure needs only its text
    EXPECT_TRUE(DecodeAuthReply(REQ_FLAG_FAILED | REQ_FLAG_TEXT, Fixed("无该类服务器!", 64), r));
    EXPECT_EQ(r.strText, "无该类服务器!");
    // The text field counts as present only with its full 64 bytes, even when the text itself is
    // short.
    EXPECT_FALSE(DecodeAuthReply(REQ_FLAG_FAILED | REQ_FLAG_TEXT, Fixed("x", 63), r));
    // Without the text flag a failure carries nothing to read, so an empty body is accepted.
    EXPECT_TRUE(DecodeAuthReply(REQ_FLAG_FAILED, {}, r));
}

TEST(MessageBodies, LoginRequestIsSixtyEightBytesOfBoundedFields)
{
    LoginRequest req;
    req.strUser = "guest";
    req.strPassword = "a password longer than twenty";
    req.strAdapter = "00-11-22-33-44-55";
    req.dwVersionHigh = (1 << 16) | 80;
    req.dwVersionLow = (3 << 16) | 4;
    // The 0xEE fill shows whether the encoder writes the padding itself: the bytes after "guest"
    // must come out as 0.
    Bytes body(LOGIN_REQUEST_SIZE, 0xEE);
    EXPECT_EQ(EncodeLoginRequest(body.data(), req), LOGIN_REQUEST_SIZE);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 20), Fixed("guest", 20));
    // The password is cut to its 20 bytes and fills them with no terminating zero. The decoder
    // therefore has to stop at the field's width, or it would run on into the adapter field.
    EXPECT_EQ(std::string(body.begin() + 20, body.begin() + 40), "a password longer th");
    // Each version value goes out as four bytes, high byte first, so (1 << 16) | 80 becomes 0, 1,
    // 0, 80.
    EXPECT_EQ(Bytes(body.begin() + 60, body.end()), (Bytes{0, 1, 0, 80, 0, 3, 0, 4}));
    LoginRequest back;
    ASSERT_TRUE(DecodeLoginRequest(body, back));
    EXPECT_EQ(back.strUser, "guest");
    EXPECT_EQ(back.strPassword, "a password longer th");
    EXPECT_EQ(back.strAdapter, req.strAdapter);
    EXPECT_FALSE(DecodeLoginRequest(std::span<const BYTE>(body.data(), 67), back));
}

TEST(MessageBodies, LoginReplyValuesMissingFromAShortBodyReadAsZero)
{
    LoginReply sent;
    sent.bHasText = TRUE;
    sent.strText = "欢迎";
    sent.dwValue0 = 5;
    sent.dwUpdateOffer = 2;
    sent.dwAccountKind = 3;
    Bytes body = EncodeLoginReply(sent);
    // The text takes 200 bytes and the three values 4 each, so the values start at 200, 204 and
    // 208.
    ASSERT_EQ(body.size(), 212u);
    LoginReply r;
    ASSERT_TRUE(DecodeLoginReply(REQ_FLAG_TEXT, body, r));
    EXPECT_EQ(r.strText, "欢迎");
    EXPECT_EQ(r.dwUpdateOffer, 2u);
    EXPECT_EQ(r.dwAccountKind, 3u);
    // cut inside the values: those present are read, the rest are 0
    EXPECT_FALSE(DecodeLoginReply(REQ_FLAG_TEXT, std::span<const BYTE>(body.data(), 208), r));
    EXPECT_EQ(r.dwUpdateOffer, 2u);
    // A cut at 208 removes just the third value. The call reports failure but still fills the
    // reply, and the 3 left from the decode before is cleared to 0.
    EXPECT_EQ(r.dwAccountKind, 0u);
    // cut inside the text: what arrived of it is kept
    EXPECT_FALSE(DecodeLoginReply(REQ_FLAG_TEXT | REQ_FLAG_FAILED, std::span<const BYTE>(body.data(), 2), r));
    EXPECT_TRUE(r.bRefused);
    // Two bytes hold the first character of the text. It is kept although the call fails, so a
    // refusal can still show what arrived.
    EXPECT_EQ(r.strText, "欢");
    EXPECT_EQ(r.dwUpdateOffer, 0u);
    // without the text flag the values start at 0
    EXPECT_TRUE(DecodeLoginReply(0, Bytes{0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 4}, r));
    EXPECT_EQ(r.dwValue0, 9u);
    EXPECT_EQ(r.dwUpdateOffer, 1u);
    // The reply object is reused, so this also checks that the text of the previous decode is
    // cleared.
    EXPECT_TRUE(r.strText.IsEmpty());
}

TEST(MessageBodies, ServerTimeAndStockPush)
{
    ServerTimeReply t{20240102, 93015, 20240102};
    Bytes body = EncodeServerTimeReply(t);
    ServerTimeReply back;
    ASSERT_TRUE(DecodeServerTimeReply(body, back));
    EXPECT_EQ(back.nServerTime, 93015);
    EXPECT_EQ(back.nTradeDate, 20240102);
    // Three values of four bytes make 12, so 11 is one byte short.
    EXPECT_FALSE(DecodeServerTimeReply(std::span<const BYTE>(body.data(), 11), back));
    // Dates outside the calendar and times outside the day are refused.
    const ServerTimeReply refused[] = {
        {0x7FFFFFFF, 235959, 20240102}, {0x7FFFFFFF, 240000, 0x7FFFFFFF}, {20240102, 240000, 20240102},
        {20240102, 93060, 20240102},    {20240102, -1, 20240102},         {20240230, 93015, 20240102},
        {20240102, 93015, 20240300},    {0, 93015, 20240102},             {20240102, 93015, 0},
        {-20240102, 93015, 20240102},
    };
    // The encoder does not check its values, so the bad ones reach the decoder. Times read as
    // HHMMSS: 93060 has second 60. Dates read as YYYYMMDD: 20240300 has day 0.
    for (const ServerTimeReply& r : refused)
        EXPECT_FALSE(DecodeServerTimeReply(EncodeServerTimeReply(r), back))
            << r.nServerDate << " " << r.nServerTime << " " << r.nTradeDate;
    // The accepted edges are a leap day, midnight as time 0, the last second of a day, and a trade
    // date later than the server date.
    for (const ServerTimeReply& r : {ServerTimeReply{20240229, 0, 20240229}, ServerTimeReply{20241231, 235959, 20250102}})
        EXPECT_TRUE(DecodeServerTimeReply(EncodeServerTimeReply(r), back)) << r.nServerDate;

    Bytes record(PUSH_RECORD_SIZE, 0x42);
    Bytes push = EncodeStockPush(1000001, 101500, record);
    StockPush p;
    ASSERT_TRUE(DecodeStockPush(push, p));
    EXPECT_EQ(p.nFullCode, 1000001);
    EXPECT_EQ(p.nServerTime, 101500);
    ASSERT_NE(p.pRecord, nullptr);
    // The record is not copied: the pointer leads into the message behind the code and the time,
    // so it is valid only as long as the message buffer.
    EXPECT_EQ(p.pRecord, push.data() + 8);
    // a record cut short is not handed out, the time still is
    ASSERT_TRUE(DecodeStockPush(std::span<const BYTE>(push.data(), push.size() - 1), p));
    EXPECT_EQ(p.pRecord, nullptr);
    EXPECT_EQ(p.nServerTime, 101500);
    // The code and the time take 8 bytes. Unlike a short record, a body without both of them is
    // refused altogether.
    EXPECT_FALSE(DecodeStockPush(std::span<const BYTE>(push.data(), 7), p));
}

}  // namespace
