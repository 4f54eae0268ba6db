# Sourced by the benchmarks: make_monthly_files DIR writes 1,000 monthly files
# of 120 records each (0001.MMM to 8304.MMM) into DIR; every other record is a
# BLUERIDGE one.
make_monthly_files() {
    awk -v dir="$1" 'BEGIN {
    n = 1
    for (f = 0; f < 1000; f++) {
        name = sprintf("%s/%04d.MMM", dir, n)
        printf "\"HOURS\",120,\"BENCHMARK LOG - MAINT SHOP\",7,\"DATE\",\"SITE\",\"EQUIPMENT\",\"WORK DONE\",\"PARTS\",\"TECHNICIAN\",\"MONTH %d\"\r\n", f + 1 > name
        for (i = 1; i <= 120; i++)
            printf "\"%04d%02d\",\"%s %d\",\"PUMP STATION %d\",\"REPLACED SEAL AND CHECKED PRESSURE ON LINE %d\",\"GASKET KIT %d\",\"J. SMITH\",%d.25\r\n", n, i % 28 + 1, (i % 2 ? "BLUERIDGE SITE" : "OAK HILL SITE"), i, i, i, f, (f * 7 + i) % 1000 > name
        close(name)
        n += (n % 100 == 12) ? 89 : 1
    }
}'
}
