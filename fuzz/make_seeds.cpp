// Writes the seed corpus of the raw-file fuzz target: small simulated tests (piles, grids,
// no points, one point, other sampling periods) and damaged variants of them (cut short,
// bytes after the last record, a wrong point count). Usage: vardex_fuzz_seeds FOLDER.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RawFile.h"
#include "Simulator.h"

using namespace vardex;

namespace {

bool save(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vardex_fuzz_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path dir = std::filesystem::path(argv[1]) / "fuzz_raw_file";
    std::filesystem::create_directories(dir);

    struct Seed {
        const char* name;
        int points, columns, periodCode, distance;
    } seeds[] = {
        {"empty-test", 0, 1, -1, 300}, {"one-point", 1, 1, -1, 300},   {"pile", 6, 1, -1, 300},
        {"pile-fine", 4, 1, 0, 150},   {"pile-coarse", 3, 1, 7, 2000}, {"grid", 12, 4, -1, 400},
        {"pile-20", 20, 1, -1, 300},
    };
    int written = 0;
    for (const Seed& s : seeds) {
        SimulationOptions o;
        o.points = s.points;
        o.columns = s.columns;
        o.periodCode = s.periodCode;
        o.distanceMm = s.distance;
        o.seed = std::uint64_t(written + 1);
        std::vector<std::uint8_t> bytes = serializeProfile(simulateProfile(o));
        written += save(dir / (std::string(s.name) + ".CS"), bytes);
        if (s.points >= 3) {
            auto cut = bytes;
            cut.resize(bytes.size() - kRecordBytes - 100);
            written += save(dir / (std::string(s.name) + "-cut.CS"), cut);
            auto longer = bytes;
            longer.insert(longer.end(), 33, 0x5A);
            written += save(dir / (std::string(s.name) + "-extra.CS"), longer);
            auto miscounted = bytes;
            miscounted[188] = std::uint8_t(s.points + 2); // point count, low byte
            written += save(dir / (std::string(s.name) + "-count.CS"), miscounted);
        }
    }
    std::printf("%d seeds in %s\n", written, dir.c_str());
    return 0;
}
