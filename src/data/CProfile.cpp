#include "CProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GbkText.h"
#include "LenientNumber.h"
#include "Statistics.h"

namespace vardex {

namespace {

// A first arrival shorter than this is "no first arrival": the point takes no part in the
// statistics.
constexpr float kMinStatisticsTime = 0.0005f;
// Below this sound time a point has no velocity.
constexpr float kMinVelocityTime = 0.00001f;

bool storeText(char* field, std::size_t size, const std::string& utf8) {
    std::vector<char> before(field, field + size);
    storeFieldText(field, size, utf8ToGbk(utf8));
    return std::memcmp(before.data(), field, size) != 0;
}

template <typename T> bool assign(T& field, T value) {
    // Compare the stored bits, so that storing the same value is not an edit (and a NaN
    // from a damaged file replaced by a number is one).
    if (std::memcmp(&field, &value, sizeof(T)) == 0)
        return false;
    field = value;
    return true;
}

} // namespace

CProfile::CProfile() = default;
CProfile::~CProfile() = default;

std::string CProfile::projectName() const {
    return gbkToUtf8(fieldBytes(m_header.projectName, sizeof m_header.projectName));
}
std::string CProfile::memberName() const {
    return gbkToUtf8(fieldBytes(m_header.memberName, sizeof m_header.memberName));
}
std::string CProfile::testDate() const {
    return gbkToUtf8(testDateBytes());
}
std::string CProfile::testDateBytes() const {
    return fieldBytes(m_header.testDate, sizeof m_header.testDate);
}

float CProfile::samplingPeriodForCode(int code) {
    static constexpr float kPeriods[8] = {0.05f, 0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 6.4f};
    return code >= 0 && code < 8 ? kPeriods[code] : 0.4f;
}

int CProfile::rowCount() const {
    return m_header.columnCount > 0 ? m_header.pointCount / m_header.columnCount : 0;
}

const MeasPoint& CProfile::pointAt(int i) const {
    static const MeasPoint kNoPoint{};
    if (m_points.empty())
        return kNoPoint;
    if (i < 0 || i >= static_cast<int>(m_points.size()))
        return m_points.front();
    return m_points[i];
}

const MeasPoint* CProfile::currentPointOrNull() const {
    if (!m_hasCurrentPoint || m_currentPoint < 0 || m_currentPoint >= pointCount())
        return nullptr;
    return &m_points[m_currentPoint];
}

MeasPoint* CProfile::editablePoint(int i) {
    if (i < 0 || i >= pointCount())
        return nullptr;
    return &m_points[i];
}

void CProfile::setPoints(std::vector<MeasPoint> points) {
    if (points.size() > static_cast<std::size_t>(kMaxPoints))
        points.resize(kMaxPoints);
    m_points = std::move(points);
    m_header.pointCount = static_cast<std::int16_t>(m_points.size());
    m_currentPoint = 0;
    m_currentIsEndPoint = 0;
    m_hasCurrentPoint = 0;
}

void CProfile::notify(ChangeNotice notice) const {
    if (!m_link.sink)
        return;
    notice.profile = m_link.id;
    m_link.sink->changed(notice);
}

bool CProfile::setModifiedFlag() {
    if (m_modified)
        return false;
    m_modified = true;
    return true;
}

void CProfile::notifyModified(bool becameModified) const {
    if (becameModified)
        notify(ChangeNotice::modifiedState(true));
}

void CProfile::markModified() {
    notifyModified(setModifiedFlag());
}

void CProfile::clearModified() {
    if (!m_modified)
        return;
    m_modified = false;
    notify(ChangeNotice::modifiedState(false));
}

// --- selection ------------------------------------------------------------------------

void CProfile::selectPoint(int i) {
    const int n = pointCount();
    const int before[3] = {m_currentPoint, m_currentIsEndPoint, m_hasCurrentPoint};
    if (i < 0 || i >= n) {
        m_hasCurrentPoint = 0;
    } else {
        m_currentPoint = i;
        m_currentIsEndPoint = (i == 0 || i == n - 1) ? 1 : 0;
        m_hasCurrentPoint = 1;
    }
    if (before[0] != m_currentPoint || before[1] != m_currentIsEndPoint ||
        before[2] != m_hasCurrentPoint)
        notify(ChangeNotice::selection());
}

void CProfile::updateEndFlag() {
    int n = pointCount();
    m_currentIsEndPoint = (n > 0 && (m_currentPoint == 0 || m_currentPoint == n - 1)) ? 1 : 0;
}

// --- derived quantities -----------------------------------------------------------------

namespace {

// 声速 of one point: distance / sound time, 0 without a first arrival. A time that is not a
// finite number (a damaged record) gives no velocity either.
float velocityOf(const MeasPoint& p) {
    if (p.soundTime > kMinVelocityTime && std::isfinite(p.soundTime))
        return finiteFloat(double(float(p.distance)) / double(p.soundTime));
    return 0.0f;
}

// The slope criterion of pile testing between a point and the one before it: the square of
// the sound-time step over the depth step, when both have a first arrival.
float psdOf(const MeasPoint& p, const MeasPoint& prev) {
    if (!(p.soundTime > kMinStatisticsTime) || !(prev.soundTime > kMinStatisticsTime))
        return 0.0f;
    double dz = std::fabs(double(p.position) - double(prev.position));
    if (!(dz > 1e-6) || !std::isfinite(dz))
        return 0.0f;
    double dt = double(p.soundTime) - double(prev.soundTime);
    return finiteFloat(dt * dt / dz);
}

} // namespace

void CProfile::computeVelocities() {
    for (MeasPoint& p : m_points)
        p.velocity = velocityOf(p);
}

void CProfile::recompute() {
    computeStatistics();
    notify(ChangeNotice::statistics());
}

void CProfile::computeStatistics() {
    // One walk over the points sets velocity and PSD and gathers, for the points with a
    // first arrival and in point order, the three lists of the statistics (a value that is
    // not a finite number is no measurement and is left out). On a 32 767-point test each
    // walk costs more than the arithmetic, so there is only one.
    const std::size_t n = m_points.size();
    if (m_workList.size() < 3 * n)
        m_workList.resize(3 * n);
    float* velocities = m_workList.data();
    float* amplitudes = velocities + n;
    float* frequencies = amplitudes + n;
    int nv = 0, na = 0, nf = 0;
    const bool single = isSingleColumn();
    for (std::size_t i = 0; i < n; ++i) {
        MeasPoint& p = m_points[i];
        p.velocity = velocityOf(p);
        p.psd = (single && i > 0) ? psdOf(p, m_points[i - 1]) : 0.0f;
        if (p.soundTime > kMinStatisticsTime) {
            velocities[nv++] = p.velocity;
            if (std::isfinite(p.amplitude))
                amplitudes[na++] = p.amplitude;
            if (std::isfinite(p.frequency))
                frequencies[nf++] = p.frequency;
        }
    }

    ProfileStats& s = m_stats;
    if (m_header.judgeMode == 0) {
        bool grid = !single;
        IterativeStats v =
            iterativeStats(velocities, nv, finiteFloat(m_header.velocityExclusionLimit), grid);
        s.velocityMean = v.mean, s.velocityStdDev = v.stdDev, s.velocityCv = v.cv;
        s.velocityCritical = v.critical, s.velocityAdjacent = v.adjacent;
        IterativeStats a =
            iterativeStats(amplitudes, na, finiteFloat(m_header.amplitudeExclusionLimit), grid);
        s.amplitudeMean = a.mean, s.amplitudeStdDev = a.stdDev, s.amplitudeCv = a.cv;
        s.amplitudeCritical = a.critical, s.amplitudeAdjacent = a.adjacent;
    } else {
        BasicStats v = basicStats(velocities, nv);
        s.velocityMean = v.mean, s.velocityStdDev = v.stdDev, s.velocityCv = v.cv;
        BasicStats a = basicStats(amplitudes, na);
        s.amplitudeMean = a.mean, s.amplitudeStdDev = a.stdDev, s.amplitudeCv = a.cv;
    }
    // The frequency is shown, never judged, and 引入 has no typed frequency values: its row
    // is computed the same way in both modes. Left alone in 引入 mode, it kept whatever the
    // last 内定 recomputation (or 0 after opening the file) had put there.
    IterativeStats f = iterativeStats(frequencies, nf, 0.0f, !single);
    s.frequencyMean = f.mean, s.frequencyStdDev = f.stdDev, s.frequencyCv = f.cv;
    s.frequencyCritical = f.critical, s.frequencyAdjacent = f.adjacent;
}

int CProfile::abnormalPointCount() const {
    int count = 0;
    for (const MeasPoint& p : m_points)
        if (isAbnormal(p))
            ++count;
    return count;
}

// --- setters --------------------------------------------------------------------------
//
// Every setter tells, after the change is complete: Modified when the flag was just set,
// then what was edited (Header, PointValues), then Statistics when it recomputed. A setter
// that stores what is already there still recomputes where it always does, and tells only
// the recomputation.

void CProfile::storeHeaderText(char* field, std::size_t size, const std::string& text,
                               HeaderField which) {
    if (!storeText(field, size, text))
        return;
    notifyModified(setModifiedFlag());
    notify(ChangeNotice::header(which));
}

void CProfile::setTestDate(const std::string& text) {
    storeHeaderText(m_header.testDate, sizeof m_header.testDate, text, HeaderField::TestDate);
}
void CProfile::setProjectName(const std::string& text) {
    storeHeaderText(m_header.projectName, sizeof m_header.projectName, text,
                    HeaderField::ProjectName);
}
void CProfile::setMemberName(const std::string& text) {
    storeHeaderText(m_header.memberName, sizeof m_header.memberName, text, HeaderField::MemberName);
}

void CProfile::afterHeaderEdit(HeaderField field, bool changed, std::uint8_t pointsChanged) {
    computeStatistics();
    notifyModified((changed || pointsChanged) && setModifiedFlag());
    if (changed)
        notify(ChangeNotice::header(field));
    if (pointsChanged)
        notify(ChangeNotice::pointValues(0, pointCount(), pointsChanged));
    notify(ChangeNotice::statistics());
}

void CProfile::setDistance(int mm) {
    auto d = static_cast<std::int16_t>(clampToInt16(mm));
    const bool header = assign(m_header.distance, d);
    bool points = false;
    for (MeasPoint& p : m_points)
        points |= assign(p.distance, d);
    afterHeaderEdit(HeaderField::Distance, header, points ? pointfield::Distance : 0);
}

void CProfile::setTimeCorrection(float us) {
    float next = finiteFloat(us);
    float old = std::isfinite(m_header.timeCorrection) ? m_header.timeCorrection : 0.0f;
    // The stored times have the old correction subtracted: add it back, subtract the new
    // one. Storing the correction it already has leaves the times as they are, so that a
    // field written again with the same value does not nudge every time by a rounding.
    // A sound time of exactly 0 is the instrument's mark for "no first arrival"; shifting
    // it would turn it into a tiny time with a huge velocity, so it stays 0.
    bool changed = false;
    if (std::memcmp(&next, &m_header.timeCorrection, sizeof next) != 0) {
        for (MeasPoint& p : m_points)
            if (p.soundTime != 0.0f)
                p.soundTime = (old + p.soundTime) - next;
        m_header.timeCorrection = next;
        changed = true;
    }
    afterHeaderEdit(HeaderField::TimeCorrection, changed,
                    changed && !m_points.empty() ? pointfield::SoundTime : 0);
}

void CProfile::setJudgeMode(int mode) {
    bool changed = assign(m_header.judgeMode, static_cast<std::int16_t>(clampToInt16(mode)));
    afterHeaderEdit(HeaderField::JudgeMode, changed, 0);
}

void CProfile::setVelocityObviousAbnormal(float value) {
    bool changed = assign(m_header.velocityObviousAbnormal, finiteFloat(value));
    afterHeaderEdit(HeaderField::VelocityObviousAbnormal, changed, 0);
}

void CProfile::setAmplitudeObviousAbnormal(float value) {
    bool changed = assign(m_header.amplitudeObviousAbnormal, finiteFloat(value));
    afterHeaderEdit(HeaderField::AmplitudeObviousAbnormal, changed, 0);
}

// The typed critical and adjacent-point values are the statistics' own fields: no
// recomputation (it would replace them in built-in mode), the abnormal marks follow.
void CProfile::afterLimitEdit(bool changed) {
    notifyModified(changed && setModifiedFlag());
    notify(ChangeNotice::statistics());
}

void CProfile::setVelocityCritical(float value) {
    afterLimitEdit(assign(m_stats.velocityCritical, finiteFloat(value)));
}
void CProfile::setAmplitudeCritical(float value) {
    afterLimitEdit(assign(m_stats.amplitudeCritical, finiteFloat(value)));
}
void CProfile::setVelocityAdjacent(float value) {
    afterLimitEdit(assign(m_stats.velocityAdjacent, finiteFloat(value)));
}
void CProfile::setAmplitudeAdjacent(float value) {
    afterLimitEdit(assign(m_stats.amplitudeAdjacent, finiteFloat(value)));
}

// --- point setters ----------------------------------------------------------------------

void CProfile::afterPointEdit(int first, int count, std::uint8_t fields, bool changed,
                              bool becameModified) {
    computeStatistics();
    notifyModified(becameModified);
    if (changed)
        notify(ChangeNotice::pointValues(first, count, fields));
    notify(ChangeNotice::statistics());
}

void CProfile::setPointDistance(int i, int mm) {
    MeasPoint* p = editablePoint(i);
    if (!p)
        return;
    bool changed = assign(p->distance, static_cast<std::int16_t>(clampToInt16(mm)));
    afterPointEdit(i, 1, pointfield::Distance, changed, changed && setModifiedFlag());
}

void CProfile::setPointSoundTime(int i, float us) {
    MeasPoint* p = editablePoint(i);
    if (!p)
        return;
    bool changed = assign(p->soundTime, finiteFloat(us));
    afterPointEdit(i, 1, pointfield::SoundTime, changed, changed && setModifiedFlag());
}

void CProfile::setPointAmplitude(int i, float dB) {
    MeasPoint* p = editablePoint(i);
    if (!p)
        return;
    bool changed = assign(p->amplitude, finiteFloat(dB));
    afterPointEdit(i, 1, pointfield::Amplitude, changed, changed && setModifiedFlag());
}

void CProfile::setPointSoundTimes(int first, std::span<const float> us) {
    if (first < 0 || first >= pointCount() || us.empty())
        return;
    const int count = static_cast<int>(
        std::min<std::size_t>(us.size(), static_cast<std::size_t>(pointCount() - first)));
    // The range told is the stretch from the first to the last point that changed.
    int lo = -1, hi = -1;
    for (int k = 0; k < count; ++k) {
        if (assign(m_points[std::size_t(first + k)].soundTime, finiteFloat(us[std::size_t(k)]))) {
            if (lo < 0)
                lo = first + k;
            hi = first + k;
        }
    }
    const bool changed = lo >= 0;
    afterPointEdit(lo, hi - lo + 1, pointfield::SoundTime, changed, changed && setModifiedFlag());
}

namespace {

bool assignMark(MeasPoint& p, const CProfile::ArrivalMark& m) {
    bool changed = assign(p.arrivalOrigin, m.origin);
    changed |= assign(p.pickStatus, m.status);
    changed |= assign(p.pickQuality, finiteFloat(m.quality));
    return changed;
}

} // namespace

void CProfile::setPointSoundTimeByHand(int i, float us) {
    MeasPoint* p = editablePoint(i);
    if (!p)
        return;
    // Storing the time already there is no edit, and no hand pick either.
    const bool time = assign(p->soundTime, finiteFloat(us));
    const bool marks = time && assignMark(*p, {ArrivalOrigin::Hand, PickStatus::None, 0.0f});
    afterPointEdit(i, 1, std::uint8_t(pointfield::SoundTime | (marks ? pointfield::Marks : 0)),
                   time, time && setModifiedFlag());
}

void CProfile::setPointPicks(int first, std::span<const float> us,
                             std::span<const ArrivalMark> marks) {
    const std::size_t given = std::min(us.size(), marks.size());
    if (first < 0 || first >= pointCount() || given == 0)
        return;
    const int count = static_cast<int>(
        std::min<std::size_t>(given, static_cast<std::size_t>(pointCount() - first)));
    int lo = -1, hi = -1;
    std::uint8_t fields = 0;
    for (int k = 0; k < count; ++k) {
        MeasPoint& p = m_points[std::size_t(first + k)];
        const bool time = assign(p.soundTime, finiteFloat(us[std::size_t(k)]));
        const bool mark = assignMark(p, marks[std::size_t(k)]);
        if (time || mark) {
            fields = std::uint8_t(fields | (time ? pointfield::SoundTime : 0) |
                                  (mark ? pointfield::Marks : 0));
            if (lo < 0)
                lo = first + k;
            hi = first + k;
        }
    }
    const bool changed = lo >= 0;
    afterPointEdit(lo, hi - lo + 1, fields, changed, changed && setModifiedFlag());
}

void CProfile::pasteWave(int i, const MeasPoint& from) {
    MeasPoint* p = editablePoint(i);
    if (!p)
        return;
    copyWaveFields(from, *p);
    // A paste is an edit even when the values were the same (as the menu command always was).
    notifyModified(setModifiedFlag());
    notify(ChangeNotice::pointValues(i, 1, pointfield::All));
}

// --- point list edits -------------------------------------------------------------------

void CProfile::insertPoint() {
    int n = pointCount();
    if (n == 0 || n >= kMaxPoints)
        return;
    if (m_currentPoint == 0) {
        MeasPoint copy = m_points.front();
        m_points.insert(m_points.begin(), copy);
    } else if (m_currentPoint == n - 1) {
        MeasPoint copy = m_points.back();
        m_points.push_back(copy);
    } else {
        return;
    }
    const int at = m_currentPoint == 0 ? 0 : n;
    m_header.pointCount = static_cast<std::int16_t>(m_points.size());
    renumberLabels();
    updateEndFlag();
    notifyModified(setModifiedFlag());
    notify(ChangeNotice::pointsInserted(at, 1));
}

void CProfile::deletePoint() {
    int n = pointCount();
    if (n == 0 || m_currentPoint < 0 || m_currentPoint >= n)
        return;
    const int at = m_currentPoint;
    m_points.erase(m_points.begin() + at);
    m_header.pointCount = static_cast<std::int16_t>(m_points.size());
    renumberLabels();
    // After the last point went, the new last point is current; with none left, none is.
    // (The point list's notice tells the views; the selection moved with it.)
    if (m_currentPoint >= pointCount()) {
        m_currentPoint = std::max(0, pointCount() - 1);
        if (pointCount() == 0)
            m_hasCurrentPoint = 0;
    }
    updateEndFlag();
    notifyModified(setModifiedFlag());
    notify(ChangeNotice::pointsDeleted(at, 1));
}

void CProfile::renumberLabels() {
    for (std::size_t k = 1; k <= m_points.size(); ++k) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03zu", k);
        char* label = m_points[k - 1].label;
        std::memcpy(label, digits, 3);
        label[6] = '\0';
    }
}

} // namespace vardex
