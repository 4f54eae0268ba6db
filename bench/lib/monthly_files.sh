# Sourced by the benchmarks: files of 120 records named as months are, YYMM
# from 0001 on (12 to a year; a department has at most 1,200).
#
#   make_monthly_files DIR [COUNT]    COUNT (1,000 unless given) maintenance
#                                     logs DIR/0001.MMM on; every other record
#                                     is a BLUERIDGE one
#   make_order_files DIR EXT COUNT    COUNT purchase orders DIR/0001.EXT on:
#                                     texts with commas and blanks, amounts
#                                     with cents, as the program writes them

make_monthly_files() {
    awk -v dir="$1" -v count="${2:-1000}" 'BEGIN {
    n = 1
    for (f = 0; f < count; f++) {
        name = sprintf("%s/%04d.MMM", dir, n)
        printf "\"HOURS\",120,\"BENCHMARK LOG - MAINT SHOP\",7,\"DATE\",\"SITE\",\"EQUIPMENT\",\"WORK DONE\",\"PARTS\",\"TECHNICIAN\",\"MONTH %d\"\r\n", f + 1 > name
        for (i = 1; i <= 120; i++)
            printf "\"%04d%02d\",\"%s %d\",\"PUMP STATION %d\",\"REPLACED SEAL AND CHECKED PRESSURE ON LINE %d\",\"GASKET KIT %d\",\"J. SMITH\",%d.25\r\n", n, i % 28 + 1, (i % 2 ? "BLUERIDGE SITE" : "OAK HILL SITE"), i, i, i, f, (f * 7 + i) % 1000 > name
        close(name)
        n += (n % 100 == 12) ? 89 : 1
    }
}'
}

make_order_files() {
    [ "$3" -le 1200 ] || { echo "make_order_files: at most 1,200 months to a department" >&2; return 2; }
    awk -v dir="$1" -v ext="$2" -v count="$3" 'BEGIN {
    n = 1
    for (f = 0; f < count; f++) {
        name = sprintf("%s/%04d.%s", dir, n, ext)
        printf "\"TOTAL AMOUNT $\",120,\"PURCHASE ORDERS %s\",7,\"DATE\",\"P.O. NUMBER\",\"DEPARTMENT\",\"VENDOR\",\"DESCRIPTION\",\"DESCRIPTION\",\"BENCH\"\r\n", ext > name
        for (i = 1; i <= 120; i++)
            printf "\"%04d%02d\",\"%d\",\"%s\",\"BLUERIDGE SUPPLY %d\",\"BALLASTS, %d @ 18.75\",\"LAMPS FOR \"\"SITE %d\"\"\",%d.%02d\r\n", \
                n, i % 28 + 1, f * 120 + i, ext, i, i, f, f * 7 + i, (i % 9 + 1) * 11 > name
        close(name)
        n += (n % 100 == 12) ? 89 : 1
    }
}'
}
