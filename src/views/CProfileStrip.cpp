/*
 * Mirrors the document's loaded profiles as tabs, tab i standing for profile i. A tab chosen by
 * the user goes to the document through currentChanged, and the document's notices come back
 * through changed(), which rebuilds the tabs, renames them or moves the current one. m_updating
 * breaks the circle: it is set whenever the code itself alters the tabs.
 */
#include "CProfileStrip.h"

#include <QDir>
#include <QFile>

#include "CVardexDoc.h"

namespace vardex {

CProfileStrip::CProfileStrip(CVardexDoc& doc, QWidget* parent) : QTabBar(parent), m_doc(doc) {
    setObjectName(QStringLiteral("profileStrip"));
    setExpanding(false);
    setDrawBase(true);
    setUsesScrollButtons(true);
    // A click on a tab leaves the keyboard focus where it was; the strip takes it only by the Tab
    // key.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_updating && i >= 0)
            m_doc.selectProfile(i);
    });
    m_doc.subscribe(this);
    rebuild();
}

CProfileStrip::~CProfileStrip() {
    m_doc.unsubscribe(this);
}

QString CProfileStrip::tabLabel(const CVardexDoc& doc, int i) {
    QString label = QString::fromStdString(doc.profileName(i));
    if (doc.isProfileModified(i))
        label += QStringLiteral(" *");
    return label;
}

void CProfileStrip::changed(const ChangeNotice& n) {
    switch (n.kind) {
    case ChangeKind::Loaded:
    case ChangeKind::Released:
    case ChangeKind::ProfileAdded:
    case ChangeKind::ProfileRemoved:
        rebuild();
        break;
    case ChangeKind::CurrentProfile:
        showCurrent();
        break;
    case ChangeKind::Modified:
        refreshLabels();
        break;
    case ChangeKind::Header:
        // The designation comes from the member name.
        if (n.field == HeaderField::MemberName)
            refreshLabels();
        break;
    default:
        break;
    }
}

void CProfileStrip::rebuild() {
    // Removing and adding tabs moves the current index and emits currentChanged; without the mark
    // the first tab added would select profile 0 in the document.
    m_updating = true;
    while (count() > 0)
        removeTab(count() - 1);
    for (int i = 0; i < m_doc.profileCount(); ++i) {
        addTab(tabLabel(m_doc, i));
        setTabToolTip(i, QDir::toNativeSeparators(
                             QFile::decodeName(QByteArray::fromStdString(m_doc.profilePath(i)))));
    }
    m_updating = false;
    // Called after the mark is cleared, since showCurrent() sets and clears the same mark itself.
    showCurrent();
    setVisible(m_doc.profileCount() > 1);
}

void CProfileStrip::refreshLabels() {
    // Bounded by both counts, because the tabs may not yet match the profiles when a notice
    // arrives.
    for (int i = 0; i < count() && i < m_doc.profileCount(); ++i)
        setTabText(i, tabLabel(m_doc, i));
}

void CProfileStrip::showCurrent() {
    m_updating = true;
    if (m_doc.profileCount() > 0)
        setCurrentIndex(m_doc.currentProfileIndex());
    m_updating = false;
}

} // namespace vardex
