// Fuzz target of the raw data file reader: any bytes are parsed without a crash or a read
// outside the buffer; a loaded test recomputes to finite statistics, saves its header
// bytes and records unchanged (bar the 20 reserved bytes and the per-point distance),
// reads back to the same bytes, and survives the editing setters.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CProfile.h"
#include "FuzzSupport.h"
#include "RawFile.h"

using namespace vardex;
using vardex::fuzz::check;
using vardex::fuzz::Taker;

namespace {

void checkFinite(const CProfile& p) {
    const ProfileStats& s = p.stats();
    const float all[] = {s.velocityMean,      s.velocityStdDev,    s.velocityCv,
                         s.velocityCritical,  s.velocityAdjacent,  s.amplitudeMean,
                         s.amplitudeStdDev,   s.amplitudeCv,       s.amplitudeCritical,
                         s.amplitudeAdjacent, s.frequencyCritical, s.frequencyMean,
                         s.frequencyStdDev,   s.frequencyCv,       s.frequencyAdjacent};
    for (float v : all)
        check(std::isfinite(v), "a statistic is not finite");
    for (const MeasPoint& m : p.points())
        check(std::isfinite(m.velocity) && std::isfinite(m.psd), "a velocity or PSD is not finite");
}

void checkSelection(const CProfile& p) {
    check(p.pointCount() == int(p.points().size()), "pointCount differs from the points");
    if (const MeasPoint* m = p.currentPointOrNull())
        check(m >= p.points().data() && m < p.points().data() + p.points().size(),
              "the current point lies outside the points");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CProfile p;
    ReadResult r = parseProfile(p, data, size);
    if (r.refused()) {
        check(p.pointCount() == 0 && p.points().empty(), "a refused file left points behind");
        check(!r.message().empty(), "a refusal without a message");
        return 0;
    }
    check(size >= kHeaderBytes, "a file shorter than the header was loaded");
    p.recompute();
    checkFinite(p);
    checkSelection(p);
    (void)p.abnormalPointCount();
    (void)p.projectName(), (void)p.memberName(), (void)p.testDate();
    for (const MeasPoint& m : p.points())
        (void)m.label[0];

    // A short input may declare thousands of points (read as zeros); what follows copies
    // the whole test several times and would make such runs slow, so it is done on tests
    // of the size the seeds and their mutations hold.
    if (p.pointCount() > 256)
        return 0;

    // The saved image: the header as read, each record as read except its reserved bytes
    // (zeros) and its distance (the header's).
    std::vector<std::uint8_t> image = serializeProfile(p);
    const std::size_t n = p.points().size();
    check(image.size() == kHeaderBytes + kRecordBytes * n, "the saved size is wrong");
    check(std::memcmp(image.data(), data, kHeaderBytes) == 0, "the header did not round-trip");
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t at = kHeaderBytes + kRecordBytes * k;
        if (at + kRecordBytes > size)
            break;
        check(std::memcmp(&image[at], data + at, 35) == 0, "a record's fields did not round-trip");
        check(std::memcmp(&image[at + 57], data + at + 57, kWaveSamples) == 0,
              "a waveform did not round-trip");
        for (int b = 37; b < 57; ++b)
            check(image[at + b] == 0, "reserved record bytes are not zero");
    }

    CProfile again;
    ReadResult back = parseProfile(again, image.data(), image.size());
    check(back.loaded && back.problems.empty(), "the saved image does not read back cleanly");
    check(serializeProfile(again) == image, "the saved image does not save to itself");

    // The editing setters, with values from the input.
    Taker take{data, size, kHeaderBytes / 2};
    const int count = p.pointCount();
    p.setTimeCorrection(take.value());
    p.setDistance(take.integer());
    p.selectPoint(take.small(count + 2) - 1);
    p.setPointSoundTime(take.small(count + 2) - 1, take.value());
    p.setPointAmplitude(take.small(count + 2) - 1, take.value());
    p.setPointDistance(take.small(count + 2) - 1, take.integer());
    p.setProjectName(
        std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 150)));
    p.setMemberName(std::string(reinterpret_cast<const char*>(data) + size / 2,
                                std::min<std::size_t>(size - size / 2, 40)));
    p.setTestDate(std::string(reinterpret_cast<const char*>(data) + size / 3,
                              std::min<std::size_t>(size - size / 3, 30)));
    checkFinite(p);
    checkSelection(p);
    for (int step = 0; step < 4; ++step) {
        p.selectPoint(take.small(2) ? 0 : p.pointCount() - 1);
        if (take.small(2))
            p.insertPoint();
        else
            p.deletePoint();
        checkSelection(p);
    }
    p.setJudgeMode(take.small(2));
    p.setVelocityCritical(take.value());
    checkFinite(p);
    (void)p.abnormalPointCount();
    return 0;
}
