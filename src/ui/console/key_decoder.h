#pragma once
// Turns the bytes a terminal sends for key presses into DOS keys. Pure: the
// caller reads the bytes and keeps the time. When the bytes fed so far end
// inside a sequence (a lone Esc, half an arrow key, half a UTF-8 letter), the
// decoder waits for more; if none come within the Esc delay, the caller calls
// flush() and the bytes held count as typed (a lone Esc is the Esc key).
//
// Understood without help: the cursor keys as ESC [ A and ESC O A, Home/End
// as ESC [ H/F, ESC O H/F, ESC [ 1~/4~ and ESC [ 7~/8~, Ins/Del/PgUp/PgDn as
// ESC [ 2~/3~/5~/6~, F1-F4 as ESC O P..S and ESC [ 1;n P..S, F1-F10 as
// ESC [ 11~..21~, and the Linux console's F1-F5 as ESC [ [ A..E. Modifiers
// (ESC [ 1;5 A) are ignored: Ctrl+Up is Up. Sequences that name no DOS key
// (F11, Shift+Tab, a focus report) are dropped whole.
#include <cstdint>
#include <deque>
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
    // True while bytes are held that more bytes could complete.
    bool pending() const { return !held_.empty(); }
    // Takes the held bytes as they are.
    void flush();
    // The next decoded key, oldest first.
    std::optional<Key> next();

  private:
    enum class Step { done, wait };
    void decode(bool final);
    Step decodeEscape(bool final);
    Step decodeUtf8(bool final);
    void emitChar(char32_t ch);

    bool utf8_;
    std::string held_;
    std::deque<Key> keys_;
    std::vector<std::pair<std::string, Key>> defined_;
};

// Every key in a byte string, as if the Esc delay passed after it.
std::vector<Key> decodeKeys(std::string_view bytes, bool utf8 = true);

}  // namespace quendal
