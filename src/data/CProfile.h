#pragma once
// One loaded test: the header, the measuring points, the statistics, the current-point
// selection and the scratch list of the statistics. Every view reads the test through it
// and every edit goes through its setters, which recompute where the edit asks for it and
// then tell what changed through the change notices of the document that holds the
// profile (ChangeNotice.h). A profile outside a document tells nobody.

#include <span>
#include <string>
#include <vector>

#include "ChangeNotice.h"
#include "MeasPoint.h"
#include "ProfileHeader.h"
#include "ProfileStats.h"

namespace vardex {

// The format holds the point count in an int16.
constexpr int kMaxPoints = 32767;

class CProfile {
public:
    CProfile();
    virtual ~CProfile();
    CProfile(const CProfile&) = default;
    CProfile& operator=(const CProfile&) = default;

    // --- read access ---------------------------------------------------------------
    // Texts as UTF-8 (decoded from the GBK field).
    std::string projectName() const;
    std::string memberName() const;
    std::string testDate() const;
    // The stored GBK bytes of the date field up to its NUL; the panel reads the year,
    // month and day at byte positions 0-3, 6-7 and 10-11.
    std::string testDateBytes() const;

    int distance() const { return m_header.distance; }
    float startPosition() const { return m_header.startPosition; }
    float pointSpacing() const { return m_header.pointSpacing; }
    int columnCount() const { return m_header.columnCount; }
    int transmitVoltage() const { return m_header.transmitVoltage; }
    float timeCorrection() const { return m_header.timeCorrection; }
    int pointCount() const { return m_header.pointCount; }
    int judgeMode() const { return m_header.judgeMode; }
    float velocityObviousAbnormal() const { return m_header.velocityObviousAbnormal; }
    float amplitudeObviousAbnormal() const { return m_header.amplitudeObviousAbnormal; }

    // Sampling period in us: codes 0..7 give 0.05 ... 6.4 us, any other code 0.4 us.
    float samplingPeriod() const { return samplingPeriodForCode(m_header.samplingPeriodCode); }
    static float samplingPeriodForCode(int code);
    bool isSingleColumn() const { return m_header.columnCount <= 1; }
    // pointCount / columnCount; only meaningful for grid tests (columnCount > 1).
    int rowCount() const;

    const ProfileHeader& header() const { return m_header; }
    const ProfileStats& stats() const { return m_stats; }
    const std::vector<MeasPoint>& points() const { return m_points; }
    // The point at i; an index outside the points yields the first point (a zero point
    // when there is none).
    const MeasPoint& pointAt(int i) const;

    int currentPoint() const { return m_currentPoint; }
    int currentIsEndPoint() const { return m_currentIsEndPoint; }
    int hasCurrentPoint() const { return m_hasCurrentPoint; }
    // The current point when the selection designates one, else null. Views use this so
    // they never read outside the points.
    const MeasPoint* currentPointOrNull() const;

    // --- selection ------------------------------------------------------------------
    // i inside the points makes it current; any other i leaves no current point.
    void selectPoint(int i);

    // --- derived quantities -----------------------------------------------------------
    void computeVelocities();
    void recompute();
    int abnormalPointCount() const;
    // The one abnormal test of tables, chart and report: strictly below the critical value.
    bool isVelocityAbnormal(const MeasPoint& p) const {
        return p.velocity < m_stats.velocityCritical;
    }
    bool isAmplitudeAbnormal(const MeasPoint& p) const {
        return p.amplitude < m_stats.amplitudeCritical;
    }
    bool isAbnormal(const MeasPoint& p) const {
        return isVelocityAbnormal(p) || isAmplitudeAbnormal(p);
    }

    // --- text setters (UTF-8 in; stored as GBK, cut to the field) -------------------------
    void setTestDate(const std::string& text);
    void setProjectName(const std::string& text);
    void setMemberName(const std::string& text);

    // --- value setters ----------------------------------------------------------------
    void setDistance(int mm);
    void setTimeCorrection(float us);
    void setJudgeMode(int mode);
    void setVelocityObviousAbnormal(float value);
    void setAmplitudeObviousAbnormal(float value);
    void setVelocityCritical(float value);
    void setAmplitudeCritical(float value);
    void setVelocityAdjacent(float value);
    void setAmplitudeAdjacent(float value);

    // --- point setters ----------------------------------------------------------------
    void setPointDistance(int i, int mm);
    void setPointSoundTime(int i, float us);
    void setPointAmplitude(int i, float dB);
    // The sound times of the points first, first + 1, ... in one step (an automatic
    // first-arrival pick): one notice of the range and one recomputation. The values past
    // the last point are dropped.
    void setPointSoundTimes(int first, std::span<const float> us);
    // A sound time the engineer set by hand (a first-arrival click, a 声时 cell): as
    // setPointSoundTime, and when the time changed the point's origin becomes Hand, any
    // automatic verdict gone (PointValues SoundTime|Marks when the marks changed too).
    void setPointSoundTimeByHand(int i, float us);
    // Where a point's sound time came from, as the analysis file keeps it.
    struct ArrivalMark {
        ArrivalOrigin origin = ArrivalOrigin::Instrument;
        PickStatus status = PickStatus::None;
        float quality = 0;
    };
    // The automatic picker's results for the points first, first + 1, ...: their sound
    // times and marks in one step (one PointValues of the stretch that changed, one
    // recomputation). Both spans have one entry per point; the shorter bounds the stretch.
    void setPointPicks(int first, std::span<const float> us, std::span<const ArrivalMark> marks);
    // "波形粘贴": the waveform fields of from (copyWaveFields) into point i, without a
    // recomputation.
    void pasteWave(int i, const MeasPoint& from);

    // --- point list edits at currentPoint ------------------------------------------------
    void insertPoint();
    void deletePoint();
    void renumberLabels();

    // --- modified state -----------------------------------------------------------------
    // Set by every setter that changes a stored value, by insertion, deletion and by
    // markModified (a pasted waveform); cleared after a successful save.
    bool isModified() const { return m_modified; }
    void markModified();
    void clearModified();

    // --- for the reader, the simulator and test builders ----------------------------------
    ProfileHeader& mutableHeader() { return m_header; }
    // Replaces the points; pointCount follows (at most kMaxPoints points are kept) and the
    // selection is cleared.
    void setPoints(std::vector<MeasPoint> points);
    // The point at i for an edit the setters do not cover (a pasted waveform), or null.
    MeasPoint* editablePoint(int i);

    // --- notices ------------------------------------------------------------------------
    // Where this profile's notices go and the identity they carry; set by the document that
    // holds the profile (sink not owned). A copy of a profile belongs to no document.
    void setNoticeSink(ChangeObserver* sink, ProfileId id) {
        m_link.sink = sink;
        m_link.id = id;
    }
    ProfileId noticeId() const { return m_link.id; }

private:
    // Undo and redo write a profile's bytes back as they were (and tell what they changed).
    friend class ProfileSnapshot;
    friend class ProfileDelta;

    // Copies of a profile start outside any document: the link is not copied.
    struct NoticeLink {
        ChangeObserver* sink = nullptr;
        ProfileId id = kNoProfile;
        NoticeLink() = default;
        NoticeLink(const NoticeLink&) {}
        NoticeLink& operator=(const NoticeLink&) { return *this; }
    };

    void notify(ChangeNotice notice) const;
    // Sets the modified flag; true when it was not set (the Modified notice is then due).
    bool setModifiedFlag();
    void notifyModified(bool becameModified) const;
    // The statistics of recompute() without the notice.
    void computeStatistics();
    // After a value edit of points first .. first + count - 1: recompute, then tell.
    void afterPointEdit(int first, int count, std::uint8_t fields, bool changed,
                        bool becameModified);
    // After a header value that the statistics depend on (and, for the distance and the
    // correction, every point's value).
    void afterHeaderEdit(HeaderField field, bool changed, std::uint8_t pointsChanged);
    void afterLimitEdit(bool changed);
    void storeHeaderText(char* field, std::size_t size, const std::string& text, HeaderField which);
    void updateEndFlag();

    ProfileHeader m_header;
    ProfileStats m_stats;
    std::vector<MeasPoint> m_points;
    int m_currentPoint = 0;
    int m_currentIsEndPoint = 0;
    int m_hasCurrentPoint = 0;
    std::vector<float> m_workList; // scratch of the statistics: three lists of one entry per point
    bool m_modified = false;
    NoticeLink m_link;
};

} // namespace vardex
