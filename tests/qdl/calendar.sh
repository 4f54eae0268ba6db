# qdl calendar read by real calendar programs: calcurse and khal import
# every event of the file, and Python's icalendar parses it with the same
# events and days. Over a copy of the samples with a second flag department
# whose texts are what a calendar trips on: CP437 letters, commas,
# semicolons, backslashes, long texts, and records given twice. Each program
# that is missing is skipped and said so.
#   bash calendar.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"
cp -R "$SAMPLES/." "$WORK/"
# Nothing here may touch a home directory.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share
mkdir -p "$HOME"

# The first empty slot of the settings becomes the department GGG.
sed -i '0,/"\*"/s//"GGG"/' QDLCOLOR.DAT
grep -q '"GGG"' QDLCOLOR.DAT || fail "no slot for GGG"
long=$(printf 'REPLACE BEARING %.0s' $(seq 4))
printf '%s\r\n' \
    '"DATE DUE",4,"GROUNDS",7,"DATE DONE","SITE","ACTION","ACTION","NOTE","NOTE","MARCH"' \
    $'"240301","CAF\x82 ROYAL; EAST","CHECK A, B AND C\\D","\xc4\xc4 SEE NOTE","","",250301' \
    "\"240302\",\"MILL\",\"$long\",\"$long\",\"$long\",\"$long\",250302" \
    '"240303","SAME","TWICE","","","",250303' \
    '"240303","SAME","TWICE","","","",250303' >1001.GGG
printf '%s\r\n' \
    '"DATE DUE",2,"GROUNDS",7,"DATE DONE","SITE","ACTION","ACTION","NOTE","NOTE","APRIL"' \
    '"240303","SAME","TWICE","","","",250303' \
    '"240401","NO DATE","","","","",250431' >1002.GGG
"$QDL" check 1001.GGG 1002.GGG QDLCOLOR.DAT >/dev/null || fail "the fixture is not sound: $("$QDL" check 1001.GGG 1002.GGG)"

[ "$(status "$QDL" calendar -o due.ics)" = 0 ] || fail "calendar: $(cat err)"
[ ! -s out ] && [ ! -s err ] || fail "calendar -o wrote more: $(cat out err)"
# The samples' seven events, and five of GGG: 250431 is no day.
days=$(sed -n 's/^DTSTART;VALUE=DATE:\([0-9]*\)\r$/\1/p' due.ics | sort)
events=$(grep -c $'^BEGIN:VEVENT\r$' due.ics)
[ "$events" = 12 ] && [ "$(wc -l <<<"$days")" = 12 ] || fail "$events events in the file"
[ "$(grep -c $'^UID:' due.ics)" = 12 ] && [ -z "$(grep '^UID:' due.ics | sort | uniq -d)" ] ||
    fail "the UIDs are not 12 and unique"
# Every line ends with CR LF and none passes 75 octets.
[ "$(grep -c $'\r$' due.ics)" = "$(wc -l <due.ics)" ] || fail "a line without CR LF"
[ -z "$(LC_ALL=C awk 'length($0) > 76' due.ics)" ] || fail "a line past 75 octets"
grep -q $'^SUMMARY:CAF\xc3\xa9 ROYAL\\\\; EAST - CHECK A\\\\, B AND C\\\\\\\\D\r$' due.ics ||
    fail "the summary of CP437 texts: $(grep SUMMARY:CAF due.ics)"
# The same files give the same bytes, SOURCE_DATE_EPOCH or not.
"$QDL" calendar >again.ics && cmp -s due.ics again.ics || fail "a second run differs"

ran=0
# calcurse, with its data and its settings in a directory of its own.
if command -v calcurse >/dev/null; then
    mkdir cc
    calcurse -D cc -C cc -i due.ics >calcurse.out 2>&1 </dev/null || fail "calcurse -i: $(cat calcurse.out)"
    grep -q '0 apps / 12 events / 0 todos / 0 skipped' calcurse.out || fail "calcurse: $(cat calcurse.out)"
    # Its appointments file: one "MM/DD/YYYY [1] ..." line per all-day event.
    got=$(sed -n 's|^\([0-9][0-9]\)/\([0-9][0-9]\)/\([0-9]\{4\}\) \[1\] .*|\3\1\2|p' cc/apts | sort)
    [ "$got" = "$days" ] || fail "calcurse holds other days: $got"
    grep -q $'CAF\xc3\xa9 ROYAL; EAST - CHECK A, B AND C\\\\D$' cc/apts || fail "calcurse's summary: $(cat cc/apts)"
    echo "ok [qdl calendar]: calcurse imports every event"
    ran=$((ran + 1))
else
    echo "skip [qdl calendar]: no calcurse (apt-get install calcurse)"
fi

# khal, with a configuration that names a calendar and a cache of its own.
if command -v khal >/dev/null; then
    mkdir -p khal/due
    cat >khal/config <<EOF
[calendars]
[[due]]
path = $WORK/khal/due
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[sqlite]
path = $WORK/khal/cache.db
EOF
    khal -c khal/config import --batch -a due due.ics >khal.out 2>&1 </dev/null || fail "khal import: $(cat khal.out)"
    # One file per event in the calendar's directory, each under its UID.
    [ "$(find khal/due -name '*.ics' | wc -l)" = 12 ] || fail "khal holds $(ls khal/due | wc -l) events: $(cat khal.out)"
    [ "$(cat khal/due/*.ics | tr -d '\r' | grep '^UID:' | sort)" = "$(tr -d '\r' <due.ics | grep '^UID:' | sort)" ] ||
        fail "khal holds other UIDs"
    got=$(khal -c khal/config list -df '' -f '{start-date}' 1990-01-01 18250d 2>&1 </dev/null | grep . | sort)
    [ "$got" = "$(sed 's/^\(....\)\(..\)\(..\)$/\1-\2-\3/' <<<"$days")" ] || fail "khal lists other days: $got"
    echo "ok [qdl calendar]: khal imports every event"
    ran=$((ran + 1))
else
    echo "skip [qdl calendar]: no khal (apt-get install khal)"
fi

# Python's icalendar (python3-icalendar is the system Python's).
python=
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import icalendar' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -n "$python" ]; then
    "$python" - due.ics "$(tr '\n' ' ' <<<"$days")" <<'PY' || fail "icalendar disagrees"
import sys
import icalendar

cal = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
assert str(cal["VERSION"]) == "2.0" and str(cal["CALSCALE"]) == "GREGORIAN"
events = cal.walk("VEVENT")
days = sorted(e["DTSTART"].dt.strftime("%Y%m%d") for e in events)
assert days == sys.argv[2].split(), days
for e in events:
    assert (e["DTEND"].dt - e["DTSTART"].dt).days == 1, e["UID"]
    assert str(e["DESCRIPTION"]).endswith(", record " + str(e["DESCRIPTION"]).split()[-1])
assert len({str(e["UID"]) for e in events}) == len(events)
cafe = [e for e in events if str(e["SUMMARY"]).startswith("CAF")][0]
assert str(cafe["SUMMARY"]) == "CAF\u00e9 ROYAL; EAST - CHECK A, B AND C\\D", str(cafe["SUMMARY"])
assert "ACTION: \u2500\u2500 SEE NOTE\n" in str(cafe["DESCRIPTION"]), str(cafe["DESCRIPTION"])
mill = [e for e in events if str(e["SUMMARY"]).startswith("MILL")][0]
assert str(mill["DESCRIPTION"]).count("REPLACE BEARING") == 16
PY
    echo "ok [qdl calendar]: icalendar parses every event"
    ran=$((ran + 1))
else
    echo "skip [qdl calendar]: no Python icalendar (apt-get install python3-icalendar)"
fi
echo "ok [qdl calendar]: $ran of 3 readers run"
