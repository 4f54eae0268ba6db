#pragma once
// Turns the bytes a terminal sends for key presses into DOS keys. Pure: the
// caller reads the bytes and keeps the time. When the bytes fed so far end
// inside a sequence (a lone Esc, half an arrow key, half a UTF-8 letter), the
// decoder waits for more; once the terminal has sent nothing for the Esc
// delay, the caller calls flush() and the bytes held count as typed (a lone
// Esc is the Esc key). A sequence still arriving is ended only by its bytes.
//
// Understood without help: the cursor keys as ESC [ A and ESC O A, Home/End
// as ESC [ H/F, ESC O H/F, ESC [ 1~/4~ and ESC [ 7~/8~, Ins/Del/PgUp/PgDn as
// ESC [ 2~/3~/5~/6~, F1-F4 as ESC O P..S and ESC [ 1;n P..S, F1-F10 as
// ESC [ 11~..21~, and the Linux console's F1-F5 as ESC [ [ A..E. Modifiers
// (ESC [ 1;5 A) are ignored: Ctrl+Up is Up. Sequences that name no DOS key
// (F11, Shift+Tab, a focus report) are dropped whole, and so is one that
// runs past 32 bytes without its final byte (a paste that begins with
// ESC [, say): its bytes are skipped as they come, so the work stays linear.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/console/keys.h"

namespace quendal {

class KeyDecoder {
public:
    // utf8: the terminal sends UTF-8; otherwise bytes 128-255 are Latin-1.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // Gives an escape sequence a meaning (the terminal's own, from terminfo);
    // it is looked up before the sequences above. Sequences that do not start
    // with Esc or are only Esc are ignored.
    void define(std::string_view sequence, Key key);

    void feed(std::string_view bytes);
    // True while bytes are held that more bytes could complete, or while the
    // rest of an overlong sequence is being skipped.
    bool pending() const { return !held_.empty() || skipping_; }
    // Takes the held bytes as they are, and ends a skip.
    void flush();
    // A decoded key is waiting for next().
    bool ready() const { return nextKey_ < keys_.size(); }
    // The next decoded key, oldest first.
    std::optional<Key> next();
    // The bytes looked at so far, for tests that the work stays linear.
    std::uint64_t work() const { return work_; }

    // An escape sequence holds at most this many bytes, its final byte included.
    static constexpr std::size_t maxSequence = 32;

private:
    enum class Step { done, wait, skip };
    // What bytes that more bytes could complete do: wait for them (feed), or
    // are taken as they stand (flush).
    enum class Incomplete { waits, isTaken };
    void decode(Incomplete incomplete);
    // Each takes the bytes from the one to decode on and sets used to the
    // bytes it took.
    Step decodeEscape(std::string_view s, Incomplete incomplete, std::size_t& used);
    Step decodeUtf8(std::string_view s, Incomplete incomplete, std::size_t& used);
    void emitChar(char32_t ch);

    bool utf8_;
    std::string held_;       // bytes fed and not yet decoded
    bool skipping_ = false;  // inside a sequence too long to keep
    // Decoded and not yet taken: keys_ from nextKey_ on. A queue that empties
    // as it is read needs no deque, whose code costs the program 1 KB.
    std::vector<Key> keys_;
    std::size_t nextKey_ = 0;
    std::vector<std::pair<std::string, Key>> defined_;
    std::uint64_t work_ = 0;
};

// Every key in a byte string, as if the Esc delay passed after it.
std::vector<Key> decodeKeys(std::string_view bytes, bool utf8 = true);

}  // namespace quendal
