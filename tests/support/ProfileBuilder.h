#pragma once
// Small builders of tests in code, for every test folder: a profile with chosen points,
// and the file image of one. No binary files from elsewhere.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CProfile.h"
#include "RawFile.h"

namespace vardex::fixtures {

// A single-column profile whose points have the given velocities (km/s) at the given
// probe distance: sound time = distance / velocity, a velocity of 0 gives no first arrival.
// Labels "001"..., positions 0.25 m apart, amplitude 100 dB, frequency 50 kHz, an all-127
// waveform. The profile is recomputed.
inline CProfile profileWithVelocities(const std::vector<float>& velocities, int distanceMm = 1000,
                                      int columns = 1) {
    CProfile p;
    ProfileHeader& h = p.mutableHeader();
    h.distance = static_cast<std::int16_t>(distanceMm);
    h.columnCount = static_cast<std::int16_t>(columns);
    h.samplingPeriodCode = 3;
    h.pointSpacing = 0.25f;
    std::vector<MeasPoint> points(velocities.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        MeasPoint& m = points[i];
        std::snprintf(m.label, sizeof m.label, "%03u", unsigned((i + 1) % 1000000));
        m.distance = h.distance;
        m.soundTime = velocities[i] > 0 ? float(distanceMm) / velocities[i] : 0.0f;
        m.amplitude = 100.0f;
        m.frequency = 50.0f;
        m.position = 0.25f * float(i);
        std::memset(m.wave, 127, sizeof m.wave);
    }
    p.setPoints(std::move(points));
    p.recompute();
    return p;
}

// A test file image with n points whose header and records carry distinctive bytes
// everywhere, reserved fields and bytes after the texts' NULs included.
inline std::vector<std::uint8_t> distinctiveFileImage(int n) {
    std::vector<std::uint8_t> bytes(kHeaderBytes + kRecordBytes * std::size_t(n));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) & 0xFF);
    auto put16 = [&](std::size_t at, std::int16_t v) { std::memcpy(&bytes[at], &v, 2); };
    auto putF = [&](std::size_t at, float v) { std::memcpy(&bytes[at], &v, 4); };
    std::memcpy(&bytes[34], "\xB9\xA4\xB3\xCC", 5); // 工程 and NUL; the rest of the field stays
    put16(154, 1);                                  // columnCount
    put16(156, 300);                                // distance
    put16(178, 3);                                  // sampling period code
    putF(182, 0.0f);                                // time correction
    put16(188, static_cast<std::int16_t>(n));
    put16(202, 0); // judge mode
    for (int k = 0; k < n; ++k) {
        std::size_t r = kHeaderBytes + kRecordBytes * std::size_t(k);
        putF(r + 7, 70.0f + k);                            // sound time
        putF(r + 11, 90.0f + k);                           // amplitude
        putF(r + 15, 40.0f + k);                           // frequency
        putF(r + 19, 0.5f * k);                            // position
        put16(r + 35, static_cast<std::int16_t>(280 + k)); // a per-point distance, not kept
    }
    return bytes;
}

} // namespace vardex::fixtures
