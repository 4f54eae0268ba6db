/*
 * Checks the decoder that turns a terminal's input bytes into character keys and extended keys.
 * Bytes go in through feed in pieces of any size, and finished keys come out of next in order. An
 * unfinished sequence stays held, which pending reports, until more bytes settle it or flush says
 * that none are coming. Tables run whole inputs through decodeKeys, while the other tests drive
 * one decoder step by step to check its state between calls.
 */
#include "ui/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendal {
namespace {

using Keys = std::vector<Key>;

Key ext(std::uint8_t s) {
    return Key::ext(s);
}
Key ch(std::uint8_t c) {
    return Key::ch(c);
}

// An input that stops inside a sequence shows that decodeKeys also ends what is still held: a lone
// Esc gives 27, and ESC [ 1 gives its three characters as separate keys. Characters beyond ASCII
// come out as CP437 codes, so the two UTF-8 bytes of é give 130, and those without such a code
// give no key. A broken UTF-8 lead byte is dropped alone: the ( after it is still a key.
TEST(KeyDecoder, TheEncodingsOfTheCommonTerminals) {
    const struct {
        const char* name;
        // A std::string, so that the NUL case can give its length and is not cut at the zero byte.
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"letters", "aZ1", {ch('a'), ch('Z'), ch('1')}},
        {"enter is CR", "\r", {ch(13)}},
        {"tab", "\t", {ch(9)}},
        {"backspace as ^H", "\x08", {ch(8)}},
        {"backspace as DEL", "\x7f", {ch(8)}},
        {"Ctrl+C and Ctrl+Z", "\x03\x1a", {ch(3), ch(26)}},
        {"NUL is dropped", std::string("a\0b", 3), {ch('a'), ch('b')}},
        {"cursor keys, normal mode",
         "\x1b[A\x1b[B\x1b[D\x1b[C",
         {ext(scan::up), ext(scan::down), ext(scan::left), ext(scan::right)}},
        {"cursor keys, application mode",
         "\x1bOA\x1bOB\x1bOD\x1bOC",
         {ext(scan::up), ext(scan::down), ext(scan::left), ext(scan::right)}},
        {"xterm Home/End",
         "\x1b[H\x1b[F\x1bOH\x1bOF",
         {ext(scan::home), ext(scan::end), ext(scan::home), ext(scan::end)}},
        {"vt220/tmux Home/End", "\x1b[1~\x1b[4~", {ext(scan::home), ext(scan::end)}},
        {"rxvt Home/End", "\x1b[7~\x1b[8~", {ext(scan::home), ext(scan::end)}},
        {"Ins Del PgUp PgDn",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {ext(scan::ins), ext(scan::del), ext(scan::pgUp), ext(scan::pgDn)}},
        {"xterm F1-F4",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {ext(scan::f1), ext(scan::f2), ext(scan::f3), ext(scan::f4)}},
        {"F1-F5 as 11~-15~",
         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
         {ext(scan::f1), ext(scan::f2), ext(scan::f3), ext(scan::f4), ext(scan::f5)}},
        {"F6-F10",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {ext(scan::f6), ext(scan::f7), ext(scan::f8), ext(scan::f9), ext(scan::f10)}},
        {"Linux console F1-F5",
         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {ext(scan::f1), ext(scan::f2), ext(scan::f3), ext(scan::f4), ext(scan::f5)}},
        {"modifiers are ignored",
         "\x1b[1;5A\x1b[1;2P\x1b[5;3~",
         {ext(scan::up), ext(scan::f1), ext(scan::pgUp)}},
        {"keys without a DOS code are dropped", "\x1b[23~\x1b[Z\x1b[I\x1b[?1;2c.", {ch('.')}},
        {"keypad in application mode",
         "\x1bOp\x1bOy\x1bOk\x1bOM",
         {ch('0'), ch('9'), ch('+'), ch(13)}},
        {"Esc then a letter (Alt+x)", "\x1bx", {ch(27), ch('x')}},
        {"two Escs and an arrow", "\x1b\x1b\x1b[A", {ch(27), ch(27), ext(scan::up)}},
        {"a lone Esc once the delay passed", "\x1b", {ch(27)}},
        {"half a sequence once the delay passed", "\x1b[1", {ch(27), ch('['), ch('1')}},
        {"UTF-8 letters with a CP437 code",
         "\xc3\xa9\xc3\x84\xc3\xb1",
         {ch(130), ch(142), ch(164)}},
        {"UTF-8 without a CP437 code is dropped", "\xe2\x82\xac\xc5\x91x", {ch('x')}},
        {"UTF-8 box character", "\xe2\x95\x94", {ch(201)}},
        {"invalid UTF-8 is dropped", "\xc3(\x80\xff\xe0\x80\x80z", {ch('('), ch('z')}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, Latin1Terminal) {
    // With false as second argument a high byte is a whole Latin-1 character and not part of a
    // UTF-8 one: 0xE9 is é, 130 in CP437, and 0xC4 is Ä, 142.
    EXPECT_EQ(decodeKeys("\xe9\xc4", false), (Keys{ch(130), ch(142)}));
    EXPECT_EQ(decodeKeys("\x85", false), Keys{});  // a C1 control
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder d;
    // An Esc may be a key of its own or the start of a sequence, so no key is given out until that
    // is settled.
    d.feed("\x1b");
    EXPECT_TRUE(d.pending());
    EXPECT_FALSE(d.next());
    d.feed("[");
    EXPECT_TRUE(d.pending());
    d.feed("B");
    // pending speaks of unfinished bytes only; it is false here although the finished key has not
    // been taken yet.
    EXPECT_FALSE(d.pending());
    EXPECT_EQ(d.next(), ext(scan::down));

    // A UTF-8 lead byte is held in the same way as an Esc until its second byte arrives.
    d.feed("\xc3");
    EXPECT_TRUE(d.pending());
    d.feed("\xa9");
    EXPECT_EQ(d.next(), ch(130));

    d.feed("q\x1b");
    EXPECT_EQ(d.next(), ch('q'));
    EXPECT_FALSE(d.next());
    // Stands for the Esc delay running out: the held Esc becomes a key and nothing stays pending.
    d.flush();
    EXPECT_EQ(d.next(), ch(27));
    EXPECT_FALSE(d.pending());
}

// Sequences added with define are matched beside the built-in ones and win over them, so ESC [ A
// gives down here. The x at the end of the input still comes out as a letter, since a definition
// that does not begin with Esc has no effect.
TEST(KeyDecoder, SequencesFromTheTerminalDescription) {
    KeyDecoder d;
    d.define("\x1b[G", ext(scan::home));  // a terminal's own Home
    d.define("\x1b[11^", ext(scan::f1));  // rxvt's Ctrl+F1, say
    d.define("\x1b[A", ext(scan::down));  // overrides the built-in meaning
    d.define("x", ext(scan::f2));         // not an escape sequence: ignored
    d.feed("\x1b[G\x1b[11^\x1b[Ax");
    EXPECT_EQ(d.next(), ext(scan::home));
    EXPECT_EQ(d.next(), ext(scan::f1));
    EXPECT_EQ(d.next(), ext(scan::down));
    EXPECT_EQ(d.next(), ch('x'));

    // A defined sequence must also be recognised when it is split between two feeds, so its first
    // bytes have to be held and not given out as keys.
    d.feed("\x1b[1");  // begins the defined ESC [ 11 ^
    EXPECT_TRUE(d.pending());
    d.feed("1^");
    EXPECT_EQ(d.next(), ext(scan::f1));
}

// Feeds the bytes as the terminal presenter reads them, 256 at a time.
void feedInReads(KeyDecoder& d, const std::string& bytes) {
    // The last piece may be shorter, as substr stops at the end of the bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 256)
        d.feed(std::string_view(bytes).substr(at, 256));
}

Keys takeAll(KeyDecoder& d) {
    // Takes only keys that are finished; bytes of an unfinished sequence stay in the decoder.
    Keys out;
    while (auto k = d.next()) out.push_back(*k);
    return out;
}

TEST(KeyDecoder, APasteThatBeginsLikeASequenceIsDroppedInLinearWork) {
    // ESC [ followed by digits and semicolons could go on for ever as one sequence, because no
    // final byte comes.
    std::string paste = "\x1b[";
    while (paste.size() < 256 * 1024) paste += "1;";
    KeyDecoder d;
    feedInReads(d, paste);
    // The paste is 262144 bytes in 1024 reads. Scanning again from the Esc at each read would
    // touch over 134 million bytes, while this allows two looks at each byte.
    EXPECT_LE(d.work(), 2 * paste.size());
    // The flush must also end the dropping of the long sequence. Were it still open, the q would
    // be taken as its final byte and lost.
    d.flush();  // the Esc delay passed
    d.feed("q");
    EXPECT_EQ(takeAll(d), Keys{ch('q')});
}

TEST(KeyDecoder, ASequenceLongerThan32BytesIsDroppedWhole) {
    // With ESC [ and two more bytes these 28 zeros make exactly 32. They are leading zeros of a
    // parameter, so the first case is still ESC [ 1 A, the up arrow; one more zero in the second
    // case passes the limit, and its A must vanish with the rest instead of appearing as a letter.
    const std::string zeros(28, '0');
    const struct {
        const char* name;
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"32 bytes: a key", "\x1b[" + zeros + "1A", {ext(scan::up)}},
        {"33 bytes: dropped with its final byte", "\x1b[" + zeros + "01Ax", {ch('x')}},
        {"dropped up to a byte that is no part of it", "\x1b[" + zeros + "0123\r", {ch(13)}},
        {"an Esc ends it and begins the next key",
         "\x1b[" + zeros + "0123\x1b[B",
         {ext(scan::down)}},
        {"ESC O too", "\x1bO" + zeros + "01Px", {ch('x')}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.name;
}

// A sequence that arrives in pieces, however many, stays pending until its
// own bytes end it: the caller never has to guess from the clock.
TEST(KeyDecoder, ASequenceArrivingInPiecesIsEndedByItsBytes) {
    // Longer than the 32-byte limit by itself, so the decoder is already dropping bytes when the
    // later pieces arrive.
    const std::string longParams(40, '1');
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        Keys keys;
    } cases[] = {
        {"an arrow a byte at a time", {"\x1b", "[", "1", ";", "5", "A"}, {ext(scan::up)}},
        {"an overlong sequence, then its final byte",
         {"\x1b[", "1;", longParams, "1;", "A", "x"},
         {ch('x')}},
        {"an overlong sequence, then a key",
         {"\x1b[", longParams, "1;", "\x1b[B"},
         {ext(scan::down)}},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        Keys keys;
        // Keys are taken after each piece, as a caller in a loop would, so a key given out too
        // early shows up in the list.
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            d.feed(c.pieces[i]);
            while (auto k = d.next()) keys.push_back(*k);
            // The last two pieces are left out because the second case ends its sequence in the
            // last but one, with A, and nothing is pending after that.
            if (i + 2 < c.pieces.size()) {
                EXPECT_TRUE(d.pending()) << c.name << ", piece " << i;
            }
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

// ready tells that next has a key to give, pending that bytes are held back. A caller needs both,
// since after the a is taken the first is false while the second is true.
TEST(KeyDecoder, ReadyWhileADecodedKeyWaits) {
    KeyDecoder d;
    EXPECT_FALSE(d.ready());
    d.feed("a\x1b");
    EXPECT_TRUE(d.ready());
    EXPECT_EQ(d.next(), ch('a'));
    EXPECT_FALSE(d.ready());  // the Esc is held, not decoded
    EXPECT_TRUE(d.pending());
}

// Keys fed while others still wait come after them, and a queue read empty
// takes new keys from its start again.
TEST(KeyDecoder, KeysFedWhileOthersWaitComeInOrder) {
    KeyDecoder d;
    d.feed("ab");
    EXPECT_EQ(d.next(), ch('a'));
    // Two keys are added while b still waits, so they must queue behind it, and the arrow's three
    // bytes count as one key.
    d.feed("c\x1b[B");
    EXPECT_EQ(d.next(), ch('b'));
    EXPECT_EQ(d.next(), ch('c'));
    d.feed("d");
    EXPECT_EQ(d.next(), ext(scan::down));
    EXPECT_EQ(d.next(), ch('d'));
    // The queue is now read empty; the e fed next must be found at once, without an old key coming
    // back before or after it.
    EXPECT_FALSE(d.ready());
    EXPECT_FALSE(d.next());
    d.feed("e");
    EXPECT_TRUE(d.ready());
    EXPECT_EQ(d.next(), ch('e'));
    EXPECT_FALSE(d.next());
}

}  // namespace
}  // namespace quendal
