# The program under one terminal description, end to end (sourced by
# terminals.sh, which runs one description per subshell):
#
#   check_description DESC BINARY SAMPLES
#
# Two runs in tmux with TERM=DESC, so that the program draws with DESC's own
# sequences and reads DESC's own key sequences; everything it writes is kept
# (pipe-pane) for a look at the bytes.
#   1. C.UTF-8: the title, the first menu's glyphs and highlight bar; the
#      cursor keys move the bar; F2-F10 and the cursor keys in a line entry;
#      Esc, then F1 from the main menu; the terminal given back after "q".
#   2. C: the same first menu, its box and block characters from DESC's
#      line-drawing set (acsc), or an ASCII stand-in where DESC has none;
#      the terminal given back.
# A key DESC does not define is sent as xterm encodes it; the program
# understands the common encodings whatever the description.
#
# A fault in the bar's attributes is counted and the journey goes on, so
# that one run reports the keys, the glyphs and the restoring as well.

MATRIX_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The first menu: seven items from row 4, column 52, 22 cells wide.
MENU_FIRST_ROW=4
MENU_LAST_ROW=10
MENU_COL=52
MENU_WIDTH=22

# Reads capture-pane -e output (or, for "bytes", what the program wrote).
#   bar ROW MONO      the highlight bar on the first menu's row ROW: its cells
#                     alike, unlike every other item's, which are alike; on a
#                     monochrome terminal (MONO 1) it is reverse video and
#                     they are not. Prints "ok" or what is wrong.
#   acs REF ACSC      the screen against REF, the same screen captured in a
#                     UTF-8 locale: ASCII unchanged and plain; a box or block
#                     character as its line-drawing letter mapped through
#                     ACSC, in the line-drawing set; a letter ACSC lacks as a
#                     plain ASCII stand-in. Prints "ok" or the first faults.
#   bytes REF ACSC    for a description whose line-drawing set is a font that
#                     SGR 11 selects and SGR 10 or 0 ends: REF's first and
#                     last rows, mapped through ACSC, are among the bytes, and
#                     every byte above 127 is written in that font.
# shellcheck disable=SC2016
MATRIX_PERL='
use strict; use warnings;
my $mode = shift @ARGV;
binmode STDOUT, ":encoding(UTF-8)";

# The line-drawing letter of each box and block character a screen may show.
my %letter;
sub letters { my ($l, $chars) = @_; $letter{$_} = $l for split //, $chars; }
letters("q", "\x{2500}\x{2550}");
letters("x", "\x{2502}\x{2551}");
letters("l", "\x{250C}\x{2554}\x{2552}\x{2553}");
letters("k", "\x{2510}\x{2557}\x{2555}\x{2556}");
letters("m", "\x{2514}\x{255A}\x{2558}\x{2559}");
letters("j", "\x{2518}\x{255D}\x{255B}\x{255C}");
letters("t", "\x{251C}\x{2560}\x{255E}\x{255F}");
letters("u", "\x{2524}\x{2563}\x{2561}\x{2562}");
letters("w", "\x{252C}\x{2566}\x{2564}\x{2565}");
letters("v", "\x{2534}\x{2569}\x{2567}\x{2568}");
letters("n", "\x{253C}\x{256C}\x{256A}\x{256B}");
letters("0", "\x{2588}\x{2584}\x{258C}\x{2590}\x{2580}");
letters("h", "\x{2591}");
letters("a", "\x{2592}\x{2593}");

sub acsc_map {
    my %m;
    my @c = split //, shift;
    for (my $i = 0; $i + 1 < @c; $i += 2) { $m{$c[$i]} = $c[$i + 1]; }
    return \%m;
}

sub read_reference {
    my $file = shift;
    open(my $fh, "<:encoding(UTF-8)", $file) or die "$file: $!";
    my @rows = <$fh>;
    chomp @rows;
    return @rows;
}

# capture-pane -e: rows of cells, each [character, line-drawing set?, attributes].
sub read_cells {
    binmode STDIN, ":encoding(UTF-8)";
    my $text = do { local $/; <STDIN> };
    my ($acs, %a) = (0);
    my @rows;
    for my $line (split /\n/, $text, -1) {
        my @cells;
        while (length $line) {
            if ($line =~ s/^\e\[([0-9;:]*)m//) {
                my @p = split /;/, ($1 eq "" ? "0" : $1), -1;
                for (my $i = 0; $i < @p; $i++) {
                    my $v = $p[$i] eq "" ? 0 : $p[$i];
                    $v =~ s/:.*//;
                    if ($v == 0) { %a = (); }
                    elsif ($v >= 1 && $v <= 9) { $a{"a$v"} = "on"; }
                    elsif ($v == 22) { delete @a{"a1", "a2"}; }
                    elsif ($v >= 23 && $v <= 29) { delete $a{"a" . ($v - 20)}; }
                    elsif ($v >= 30 && $v <= 37) { $a{fg} = $v - 30; }
                    elsif ($v >= 90 && $v <= 97) { $a{fg} = $v - 90 + 8; }
                    elsif ($v >= 40 && $v <= 47) { $a{bg} = $v - 40; }
                    elsif ($v >= 100 && $v <= 107) { $a{bg} = $v - 100 + 8; }
                    elsif ($v == 39) { delete $a{fg}; }
                    elsif ($v == 49) { delete $a{bg}; }
                    elsif (($v == 38 || $v == 48) && defined $p[$i + 1]) {
                        my $key = $v == 38 ? "fg" : "bg";
                        if ($p[$i + 1] == 5) { $a{$key} = $p[$i + 2]; $i += 2; }
                        elsif ($p[$i + 1] == 2) { $a{$key} = join("/", @p[$i + 2 .. $i + 4]); $i += 4; }
                    }
                }
                next;
            }
            if ($line =~ s/^\x0e|^\e\(0//) { $acs = 1; next; }
            if ($line =~ s/^\x0f|^\e\(B//) { $acs = 0; next; }
            if ($line =~ s/^\e(\[[0-9;?]*[ -\/]*[@-~]|[()][0-9A-Za-z]|.)//) { next; }
            my $ch = substr($line, 0, 1, "");
            my $sig = join(" ", map { $a{$_} eq "on" ? $_ : "$_=$a{$_}" } sort keys %a);
            push @cells, [$ch, $acs, $sig];
        }
        push @rows, \@cells;
    }
    return @rows;
}

sub sig_at { my ($rows, $r, $c) = @_; my $cell = $rows->[$r - 1][$c - 1]; return $cell ? $cell->[2] : "(none)"; }

if ($mode eq "bar") {
    my ($bar, $mono, $first, $last, $col, $width) = @ARGV;
    my @rows = read_cells();
    my %sig;
    for my $r ($first .. $last) {
        my $s = sig_at(\@rows, $r, $col);
        for my $c ($col .. $col + $width - 1) {
            my $t = sig_at(\@rows, $r, $c);
            if ($t ne $s) { print "row $r: column $c is [$t], column $col [$s]\n"; exit; }
        }
        $sig{$r} = $s;
    }
    my @others = grep { $_ != $bar } $first .. $last;
    for my $r (@others) {
        if ($sig{$r} ne $sig{$others[0]}) {
            print "rows $others[0] and $r, neither the bar, differ: [$sig{$others[0]}] and [$sig{$r}]\n"; exit;
        }
    }
    my ($b, $o) = ($sig{$bar}, $sig{$others[0]});
    if ($b eq $o) { print "the bar on row $bar looks like the other items: [$b]\n"; exit; }
    if ($mono && ($b !~ /\ba7\b/ || $o =~ /\ba7\b/)) {
        print "on a monochrome terminal the bar is reverse video and the other items are not: bar [$b], others [$o]\n"; exit;
    }
    print "ok\n";
} elsif ($mode eq "acs") {
    my ($ref, $acsc) = @ARGV;
    my $map = acsc_map($acsc);
    my @want = read_reference($ref);
    my @rows = read_cells();
    my @faults;
    for my $r (1 .. @want) {
        my @w = split //, $want[$r - 1];
        for my $c (1 .. @w) {
            my $u = $w[$c - 1];
            my $cell = $rows[$r - 1][$c - 1] // ["(none)", 0, ""];
            my ($ch, $acs) = @$cell;
            my $shown = ($acs ? "line-drawing " : "plain ") . "\"$ch\"";
            my $fault;
            if ($u =~ /^[\x20-\x7e]$/) {
                $fault = "\"$u\"" if $acs || $ch ne $u;
            } elsif (defined $letter{$u}) {
                my $l = $letter{$u};
                if (defined $map->{$l}) {
                    $fault = "line-drawing \"$map->{$l}\"" if !$acs || $ch ne $map->{$l};
                } elsif ($acs || $ch !~ /^[\x21-\x7e]$/) {
                    $fault = "a plain ASCII stand-in";
                }
            } else {
                $fault = "(no rule for U+" . sprintf("%04X", ord $u) . ")";
            }
            push @faults, sprintf("row %d col %d (%s in UTF-8): expected %s, found %s",
                                  $r, $c, $u, $fault, $shown) if defined $fault;
        }
    }
    print @faults ? join("\n", @faults[0 .. ($#faults < 4 ? $#faults : 4)]) . "\n" : "ok\n";
} elsif ($mode eq "bytes") {
    my ($ref, $acsc) = @ARGV;
    my $map = acsc_map($acsc);
    my @want = read_reference($ref);
    binmode STDIN;
    my $out = do { local $/; <STDIN> };
    my @faults;
    for my $r (1, scalar @want) {
        (my $row = $want[$r - 1]) =~ s/ +$//;
        my $bytes = join "", map { defined $letter{$_} ? ($map->{$letter{$_}} // "?") : $_ } split //, $row;
        push @faults, "row $r of the frame is not among the bytes as the line-drawing set gives it"
            if index($out, $bytes) < 0;
    }
    my ($font, $high, $outside) = (0, 0, 0);
    while (length $out) {
        if ($out =~ s/^\e\[([0-9;]*)m//) {
            for my $p (split /;/, ($1 eq "" ? "0" : $1), -1) {
                $p = 0 if $p eq "";
                $font = 1 if $p == 11;
                $font = 0 if $p == 10 || $p == 0;
            }
            next;
        }
        next if $out =~ s/^\e(\[[0-9;?]*[ -\/]*[@-~]|[()][0-9A-Za-z]|.)//s;
        my $b = ord substr($out, 0, 1, "");
        next if $b < 128;
        $high++;
        $outside++ unless $font;
    }
    push @faults, "no byte above 127 at all" if $high == 0;
    push @faults, "$outside of $high bytes above 127 written outside the line-drawing font" if $outside;
    print @faults ? join("\n", @faults) . "\n" : "ok\n";
}
'

# The bytes of the description's capability CAP as hex for send-keys -H;
# xterm's where the description lacks it (the capability is then named in
# MATRIX_FALLBACKS).
send_cap() {  # CAP...
    local cap hex
    for cap in "$@"; do
        hex=$(tput -T "$MATRIX_DESC" "$cap" | od -An -tx1) || hex=
        if [ -z "${hex// /}" ]; then
            hex=$(tput -T xterm "$cap" | od -An -tx1)
            [[ " $MATRIX_FALLBACKS " == *" $cap "* ]] || MATRIX_FALLBACKS+=" $cap"
        fi
        # shellcheck disable=SC2086
        tmux -L "$SOCK" send-keys -H $hex
    done
}

send_hex() { tmux -L "$SOCK" send-keys -H "$@"; }

fault() {
    echo "FAIL [$TEST_NAME]: $*" >&2
    MATRIX_FAULTS=$((MATRIX_FAULTS + 1))
}

# The program in tmux, everything it writes kept in $E2E_DIR/out.RUN. It
# waits at a gate until the pipe is in place, so not a byte is missed.
start_captured() {  # RUN LANG
    MATRIX_OUT=$E2E_DIR/out.$1
    rm -f "$E2E_DIR/gate.open"
    start_program "$MATRIX_DESC" "$2"
    tmux -L "$SOCK" pipe-pane -o "cat >'$MATRIX_OUT'"
    touch "$E2E_DIR/gate.open"
}

# Until the shell's note after the program's end has passed the pipe too.
wait_output_complete() {
    local deadline=$((SECONDS + 10))
    until grep -qaF "EXITED:" "$MATRIX_OUT" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program's output did not reach its end"
        sleep 0.05
    done
}

output_has() { grep -qaF -- "$1" "$MATRIX_OUT"; }

capture_e() { tmux -L "$SOCK" capture-pane -p -e -N; }

# Waits (up to 10 s) for the bar on ROW; a fault if it never shows, after
# which later bar checks of the run are passed over rather than waited for.
expect_bar() {  # ROW
    [ "$MATRIX_BAR_FAILED" = 0 ] || return 0
    local deadline=$((SECONDS + 10)) report
    while :; do
        report=$(capture_e | perl -e "$MATRIX_PERL" bar "$1" "$MATRIX_MONO" \
            $MENU_FIRST_ROW $MENU_LAST_ROW $MENU_COL $MENU_WIDTH)
        [ "$report" = ok ] && return 0
        [ $SECONDS -lt $deadline ] || break
        sleep 0.05
    done
    fault "highlight bar on row $1: $report"
    capture_e | sed -n "$((MENU_FIRST_ROW - 1)),$((MENU_LAST_ROW + 1))p" | cat -v | sed 's/^/|/' >&2
    MATRIX_BAR_FAILED=1
}

wait_first_menu_drawn() {
    wait_text 4 52 " Load An Old File     "
    wait_text 10 52 " Maint. Flag Search   "
    wait_text 11 50 "└"
    wait_text 25 79 "╝"
}

# Run 1: a UTF-8 locale.
utf8_run() {
    local entry
    MATRIX_FALLBACKS=
    MATRIX_BAR_FAILED=0
    start_captured utf8 C.UTF-8
    wait_text 10 30 "QUENDAL"
    wait_first_menu_drawn
    expect_text 1 1 "╔═════"
    expect_text 1 79 "╗"
    expect_text 2 1 "║"
    expect_text 3 10 "│ ███"
    expect_text 3 50 "┌────────────────────────┐"
    expect_text 25 1 "╚═════"
    tmux -L "$SOCK" capture-pane -p -N >"$E2E_DIR/reference"
    if [ -n "$(tput -T "$MATRIX_DESC" civis)" ]; then
        [ "$(tmux -L "$SOCK" display -p '#{cursor_flag}')" = 0 ] || fail "the cursor shows on the menu"
    fi
    expect_bar 4

    # Down, Up twice (round to the last item), Down twice: the second item,
    # whatever the bar looks like, so Enter starts a new file.
    send_cap kcud1
    expect_bar 5
    send_cap kcuu1
    send_cap kcuu1
    expect_bar 10
    send_cap kcud1
    expect_bar 4
    send_cap kcud1
    expect_bar 5
    send_hex 0d
    # (Another screen here: the cursor keys left the bar on another item.)
    wait_text 12 17 "Do you want a date or subtitle printed ?"
    type_text Y
    wait_text 12 4 "Type date/subtitle"

    # F2-F10 each type NUL (a blank) and the character of the key's code,
    # < to D; Right, Up and Down do nothing; Left takes back one character.
    type_text X
    send_cap kf2 kf3 kf4 kf5 kf6 kf7 kf8 kf9 kf10 kcuf1 kcuu1 kcud1
    type_text y
    entry="X < = > ? @ A B C DY"
    wait_text 14 10 "$entry   "
    send_cap kcub1 kcub1
    wait_text 14 10 "${entry%DY}     "

    # Esc leaves the entry for the main menu; F1 there opens the pages.
    send_hex 1b
    wait_text 8 43 "CURRENT FILE:"
    send_cap kf1
    wait_text 25 1 "Press [SHIFT][PRINT] to print screen, [ESC] Menu"
    send_hex 1b
    wait_text 8 43 "CURRENT FILE:"
    type_text q
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
    wait_output_complete
    [ ! -s "$E2E_DIR/stderr" ] || fault "the program wrote to stderr: $(head -c 300 "$E2E_DIR/stderr")"

    # The description's own sequences; no padding ($<n>) written out as text.
    ! output_has '$<' || fault "a terminfo delay (\$<...>) reached the terminal as text"
    if [ "$MATRIX_MONO" = 1 ]; then
        output_has "$(tput -T "$MATRIX_DESC" rev)" || fault "the description's reverse video (rev) never written"
    else
        output_has "$(tput -T "$MATRIX_DESC" setab 1)" || fault "the description's red background (setab 1) never written"
    fi
    local cap seq
    for cap in civis cnorm smcup rmcup; do
        seq=$(tput -T "$MATRIX_DESC" "$cap") || continue
        output_has "$seq" || fault "the description's $cap never written"
    done
    seq=$(tput -T "$MATRIX_DESC" smacs) &&
        output_has "$seq" && fault "the line-drawing set (smacs) used in a UTF-8 locale"
    tmux -L "$SOCK" kill-server
    return 0
}

# Run 2: the C locale, against the first run's screen.
c_run() {
    local acsc report deadline=$((SECONDS + 10))
    acsc=$(tput -T "$MATRIX_DESC" acsc) || acsc=
    start_captured c C
    if [ "$(tput -T "$MATRIX_DESC" smacs)" = $'\e[11m' ]; then
        # A font that tmux does not have: the bytes tell.
        until output_has "Maint. Flag Search" && output_has "$(tput -T "$MATRIX_DESC" smacs)"; do
            [ $SECONDS -lt $deadline ] || fail "the first menu did not come in the C locale"
            sleep 0.05
        done
        # The whole screen: until its last row has come, or the deadline.
        while report=$(perl -e "$MATRIX_PERL" bytes "$E2E_DIR/reference" "$acsc" <"$MATRIX_OUT") &&
            [ "$report" != ok ] && [ $SECONDS -lt $deadline ]; do
            sleep 0.05
        done
    else
        wait_text 4 52 " Load An Old File     "
        while report=$(capture_e | perl -e "$MATRIX_PERL" acs "$E2E_DIR/reference" "$acsc") &&
            [ "$report" != ok ] && [ $SECONDS -lt $deadline ]; do
            sleep 0.05
        done
    fi
    [ "$report" = ok ] || fault "glyphs in the C locale:"$'\n'"$report"
    type_text q
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status") in the C locale"
    expect_terminal_restored
    wait_output_complete
    # No UTF-8 for the boxes and blocks (E2 94-96 start U+2500-U+25BF).
    ! LC_ALL=C grep -qaP '\xe2[\x94-\x96]' "$MATRIX_OUT" || fault "UTF-8 box characters written in the C locale"
    tmux -L "$SOCK" kill-server
    return 0
}

check_description() {  # DESC BINARY SAMPLES
    MATRIX_DESC=$1
    infocmp "$MATRIX_DESC" >/dev/null 2>&1 ||
        { echo "FAIL [terminals: $1]: no terminfo description (the package ncurses-term has it)" >&2; exit 1; }
    source "$MATRIX_LIB_DIR/session.bash" "$2" "$3"
    TEST_NAME="terminals: $MATRIX_DESC"
    # Subshells share $$: a server of its own for each description.
    SOCK="quendal-e2e-$BASHPID-$MATRIX_DESC"
    MATRIX_FAULTS=0
    MATRIX_MONO=0
    [ "$(tput -T "$MATRIX_DESC" colors 2>/dev/null || echo -1)" -ge 8 ] || MATRIX_MONO=1

    # The program behind a gate, so that the pipe catches its first byte.
    local real=$BIN
    BIN=$E2E_DIR/gated
    printf '#!/bin/sh\nwhile [ ! -e "%s/gate.open" ]; do sleep 0.02; done\nexec "%s" "$@"\n' \
        "$E2E_DIR" "$real" >"$BIN"
    chmod +x "$BIN"

    utf8_run
    local fallbacks=$MATRIX_FALLBACKS
    c_run
    [ "$MATRIX_FAULTS" = 0 ] || exit 1
    local keys="keys"
    [ -z "$fallbacks" ] || keys="keys (as xterm sends them:$fallbacks)"
    pass "starts, bar, $keys, glyphs, restored"
}
