#pragma once
// One measuring point of a test: the first-arrival values the instrument stored for it
// and its received waveform. A plain record: copying a point copies every field.

#include <cstdint>
#include <cstring>

namespace vardex {

constexpr int kWaveSamples = 512;
constexpr int kLabelBytes = 7;
constexpr int kPointNoteBytes = 20;

// Where a point's sound time came from. Kept in memory and in the analysis file beside the
// raw file, never in the raw record.
enum class ArrivalOrigin : std::uint8_t {
    Instrument, // as the instrument stored it
    Hand,       // picked or typed by the engineer in this program
    Automatic,  // set by the automatic first-arrival picker
};

// The automatic picker's verdict on a point.
enum class PickStatus : std::uint8_t {
    None,       // not picked automatically
    Picked,     // a clear first arrival
    Unreliable, // a pick was stored, but the engineer should look at it
    NoSignal,   // no first arrival found; the sound time was left as it was
};

struct MeasPoint {
    char label[kLabelBytes] = {};         // 测点序号, GBK, NUL-terminated ("001")
    float soundTime = 0;                  // 声时, us, sound-time correction already subtracted
    float amplitude = 0;                  // 幅值, dB
    float position = 0;                   // 位置 (depth), m
    float frequency = 0;                  // 主频, kHz
    std::uint8_t waveExtra[4] = {};       // kept; travels with a copied waveform
    std::int32_t waveDelay = 0;           // sample offset of the stored waveform
    std::uint8_t pointExtra[4] = {};      // kept
    std::int16_t distance = 0;            // 测距 of this point, mm
    float velocity = 0;                   // 声速, km/s (mm/us), derived
    float psd = 0;                        // PSD slope criterion, us²/m, derived
    char pointNote[kPointNoteBytes] = {}; // memory only; nothing shows it
    ArrivalOrigin arrivalOrigin = ArrivalOrigin::Instrument; // analysis file, not raw
    PickStatus pickStatus = PickStatus::None;                // analysis file, not raw
    float pickQuality = 0;           // 0..1 for automatic picks; analysis file, not raw
    std::uint8_t wave[kWaveSamples]; // samples every samplingPeriod() us, zero line 127/128

    // Every field zero, the waveform included.
    MeasPoint() : wave{} {}
    // For the reader, which copies the waveform in at once: the samples are not zeroed
    // first (on the largest file that halves the work of making the points).
    struct WaveToFill {};
    explicit MeasPoint(WaveToFill) {}
};

// The automatic picker left this point for the engineer to look at: a pick it trusts little,
// or no arrival at all. The table's 测点序号 cell and the wave train's label show it orange.
inline bool needsReview(const MeasPoint& p) {
    return p.pickStatus == PickStatus::Unreliable || p.pickStatus == PickStatus::NoSignal;
}

// "波形复制" / "波形粘贴" carry exactly these fields of a point: the first-arrival values, the
// kept wave bytes, the delay, the distance, velocity and PSD, and the 512 samples; the
// label, position and notes stay.
inline void copyWaveFields(const MeasPoint& from, MeasPoint& to) {
    to.soundTime = from.soundTime;
    to.amplitude = from.amplitude;
    to.frequency = from.frequency;
    std::memcpy(to.waveExtra, from.waveExtra, sizeof to.waveExtra);
    to.waveDelay = from.waveDelay;
    to.distance = from.distance;
    to.velocity = from.velocity;
    to.psd = from.psd;
    std::memcpy(to.wave, from.wave, sizeof to.wave);
}

} // namespace vardex
