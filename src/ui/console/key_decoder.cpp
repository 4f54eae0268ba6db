#include "ui/console/key_decoder.h"

#include <algorithm>

#include "ui/console/cp437.h"

namespace quendal {

namespace {

constexpr char esc = '\x1b';

// Parameter and intermediate bytes: what stands between ESC [ and the final byte.
bool midSequence(std::uint8_t b) {
    return b >= 0x20 && b <= 0x3f;
}

// The first number of a parameter string such as "1;5"; 0 when there is none.
int firstParam(std::string_view params) {
    int n = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 9999) break;
    }
    return n;
}

struct FinalKey {
    char final;
    std::uint8_t scan;
};

// Final bytes that name a key after ESC [ and after ESC O, whatever the
// parameters (a modifier) before them. F1-F4 take no parameter but "1;m".
constexpr FinalKey cursorFinals[] = {
    {'A', scan::up},  {'B', scan::down}, {'C', scan::right}, {'D', scan::left}, {'H', scan::home},
    {'F', scan::end}, {'P', scan::f1},   {'Q', scan::f2},    {'R', scan::f3},   {'S', scan::f4},
};

// ESC [ n ~ : the vt220 editing keys and the function keys.
std::optional<Key> tildeKey(int n) {
    constexpr std::uint8_t editing[] = {0,          scan::home, scan::ins,  scan::del, scan::end,
                                        scan::pgUp, scan::pgDn, scan::home, scan::end};
    if (n >= 1 && n <= 8) return Key::ext(editing[n]);
    if (n >= 11 && n <= 15) return Key::ext(std::uint8_t(scan::f1 + n - 11));
    if (n >= 17 && n <= 21) return Key::ext(std::uint8_t(scan::f6 + n - 17));
    return std::nullopt;
}

// ESC [ params final.
std::optional<Key> csiKey(std::string_view params, char final) {
    for (char c : params)
        if (c != ';' && (c < '0' || c > '9')) return std::nullopt;  // private or odd: not a key
    const int n = firstParam(params);
    if (final == '~') return tildeKey(n);
    for (auto k : cursorFinals)
        if (k.final == final) {
            const bool function = k.scan >= scan::f1 && k.scan <= scan::f4;
            if (function && n > 1) return std::nullopt;  // a cursor position report, say
            return Key::ext(k.scan);
        }
    return std::nullopt;
}

// ESC O final: the cursor keys and F1-F4 in application mode, and the
// numeric keypad's keys in its application mode.
std::optional<Key> ss3Key(char final) {
    for (auto k : cursorFinals)
        if (k.final == final) return Key::ext(k.scan);
    if (final == 'M') return Key::ch(keys::enter);
    if (final == 'X') return Key::ch('=');
    if (final >= 'j' && final <= 'y') return Key::ch(std::uint8_t("*+,-./0123456789"[final - 'j']));
    return std::nullopt;
}

}  // namespace

void KeyDecoder::define(std::string_view sequence, Key key) {
    if (sequence.size() < 2 || sequence.size() > maxSequence || sequence[0] != esc) return;
    for (auto& [seq, k] : defined_)
        if (seq == sequence) {
            k = key;
            return;
        }
    defined_.emplace_back(std::string(sequence), key);
}

void KeyDecoder::feed(std::string_view bytes) {
    held_.append(bytes);
    decode(Incomplete::waits);
}

void KeyDecoder::flush() {
    decode(Incomplete::isTaken);
    skipping_ = false;
}

std::optional<Key> KeyDecoder::next() {
    if (nextKey_ == keys_.size()) return std::nullopt;
    const Key k = keys_[nextKey_++];
    if (nextKey_ == keys_.size()) {
        keys_.clear();
        nextKey_ = 0;
    }
    return k;
}

// Each byte is decoded once; only a sequence still waiting for its end (at
// most maxSequence bytes) is looked at again by the next feed.
void KeyDecoder::decode(Incomplete incomplete) {
    const std::string_view all = held_;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const auto b = std::uint8_t(all[pos]);
        if (skipping_) {
            ++work_;
            if (midSequence(b)) {
                ++pos;
                continue;
            }
            skipping_ = false;
            if (b >= 0x40 && b <= 0x7e) {  // the final byte ends what was skipped
                ++pos;
                continue;
            }
            // Anything else is no part of it: it is the next key.
        }
        std::size_t used = 1;
        Step step = Step::done;
        if (b == std::uint8_t(esc)) {
            step = decodeEscape(all.substr(pos), incomplete, used);
        } else if (b >= 0x80) {
            step = decodeUtf8(all.substr(pos), incomplete, used);
        } else {
            ++work_;
            if (b == 127)
                keys_.push_back(Key::ch(keys::backspace));  // the DEL that most terminals send
            else if (b != 0)
                keys_.push_back(Key::ch(b));
        }
        if (step == Step::wait) break;
        if (step == Step::skip) skipping_ = true;
        pos += used;
    }
    held_.erase(0, pos);
}

KeyDecoder::Step KeyDecoder::decodeEscape(std::string_view s, Incomplete incomplete,
                                          std::size_t& used) {
    const bool waits = incomplete == Incomplete::waits;
    std::size_t best = 0;
    Key bestKey;
    bool longer = false;  // the bytes held begin a longer defined sequence
    for (const auto& [seq, key] : defined_) {
        const std::size_t n = std::min(seq.size(), s.size());
        work_ += n;
        if (s.compare(0, n, seq, 0, n) != 0) continue;
        if (seq.size() > s.size())
            longer = true;
        else if (seq.size() > best)
            best = seq.size(), bestKey = key;
    }
    if (longer && waits) return Step::wait;
    if (best > 0) {
        keys_.push_back(bestKey);
        used = best;
        return Step::done;
    }
    auto loneEsc = [&] {
        keys_.push_back(Key::ch(keys::esc));
        used = 1;
        return Step::done;
    };
    if (s.size() < 2) return waits ? Step::wait : loneEsc();
    const char intro = s[1];
    if (intro != '[' && intro != 'O') return loneEsc();  // Esc, then a key typed after it
    if (intro == '[' && s.size() >= 3 && s[2] == '[') {  // Linux console F1-F5
        if (s.size() < 4) return waits ? Step::wait : loneEsc();
        const char f = s[3];
        used = 4;
        if (f >= 'A' && f <= 'E') keys_.push_back(Key::ext(std::uint8_t(scan::f1 + f - 'A')));
        return Step::done;
    }
    // Parameter and intermediate bytes, then the final byte, within the limit.
    const std::size_t limit = std::min(s.size(), maxSequence);
    std::size_t i = 2;
    while (i < limit && midSequence(std::uint8_t(s[i]))) ++i;
    work_ += i;
    if (i == maxSequence) {  // no final byte in sight: not a key, whatever follows
        used = i;
        return Step::skip;
    }
    if (i == s.size()) return waits ? Step::wait : loneEsc();
    const char fin = s[i];
    if (fin < 0x40 || fin > 0x7e) return loneEsc();
    const auto key = intro == '[' ? csiKey(s.substr(2, i - 2), fin) : ss3Key(fin);
    used = i + 1;
    if (key) keys_.push_back(*key);
    return Step::done;
}

KeyDecoder::Step KeyDecoder::decodeUtf8(std::string_view s, Incomplete incomplete,
                                        std::size_t& used) {
    const auto b = std::uint8_t(s[0]);
    ++work_;
    used = 1;
    if (!utf8_) {
        emitChar(b);
        return Step::done;
    }
    char32_t cp = 0;
    const Utf8Step step = quendal::decodeUtf8(s, cp, used);
    work_ += used - 1;
    if (step == Utf8Step::incomplete && incomplete == Incomplete::waits) return Step::wait;
    if (step == Utf8Step::ok) emitChar(cp);
    return Step::done;
}

void KeyDecoder::emitChar(char32_t ch) {
    // Only what a keyboard types beyond ASCII arrives here; C1 controls and
    // characters without a CP437 code are dropped.
    if (ch < 0xa0) return;
    if (auto code = unicodeToCp437(ch); code && *code != 0) keys_.push_back(Key::ch(*code));
}

std::vector<Key> decodeKeys(std::string_view bytes, bool utf8) {
    KeyDecoder d(utf8);
    d.feed(bytes);
    d.flush();
    std::vector<Key> out;
    while (auto k = d.next()) out.push_back(*k);
    return out;
}

}  // namespace quendal
