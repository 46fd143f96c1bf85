#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class frmNirp;

// The main window by keyboard. The alarm panel and the two "Stop" buttons are laid over the other controls:
// while one is shown it takes the focus, the controls it covers leave the Tab order, and the focus goes back
// where it was when it hides. In the panel Return is O.K. (or the focused button) and Escape "Cencel"; on a
// "Stop" button Return and Escape press it, as Space does. The window also stays inside its screen.
class KeyboardAccess final : public QObject
{
public:
    explicit KeyboardAccess(frmNirp &w);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void overlayShown(QWidget *overlay);
    void overlayHidden(QWidget *overlay);
    // Takes covered controls out of the Tab order and gives the uncovered ones their own policy back.
    void updateCoveredControls();
    bool panelKey(QWidget *watched, int key);
    // The control that takes the focus when the overlay shows, and the overlay in front of all others shown.
    QWidget *entryOf(QWidget *overlay) const;
    QWidget *frontOverlay() const;

    frmNirp &m_w;
    QList<QWidget *> m_overlays; // back to front
    QHash<QWidget *, QPointer<QWidget>> m_focusBefore;
    QHash<QWidget *, Qt::FocusPolicy> m_ownPolicy; // of each control an overlay covers now
    QPointer<QWidget> m_pendingFocus;
};
