#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <array>

struct NirpState;

// The face is plain shapes and lines in twips, laid out once; only the hands' free ends move afterwards.
struct FaceCircle
{
    QRect bounds; // twips inside the picture box; the circle is drawn inside this box
    QColor border;
    QColor fill;
    int borderWidth = 1; // pixels
};

struct FaceLine
{
    QPoint from; // twips
    QPoint to;
    QColor color;
    int width = 1; // pixels
};

// Picture1 in the window, twips.
inline constexpr QRect PictureBoxTwips{720, 0, 1300, 1300};

struct FaceGeometry
{
    QRect picture;                   // Picture1 in the window, twips
    FaceCircle dial;                 // Shape1
    std::array<FaceCircle, 5> marks; // Shape2(0..3) hour marks, Shape2(4) centre dot
    std::array<FaceLine, 3> hands;   // Line1(0) hour, (1) minute, (2) second
    QString shownTime;               // the time text the hands were last set to; empty before the first
};

// Lays the face out from the picture box size and sets FaceCenterX/FaceCenterY.
FaceGeometry layoutFace(NirpState &state);

// Moves the free ends of the three hands for a time text "AM hh:mm:ss"; uses Hour12 from the last
// FormatTime12 and writes HourAngle, MinAngle and SecAngle.
void DrawHands(NirpState &state, FaceGeometry &face, const QString &timeText);

// Picture1: draws the geometry it is given, back to front. It never reads the clock.
class AnalogFace : public QWidget
{
    Q_OBJECT
public:
    explicit AnalogFace(QWidget *parent = nullptr);
    void setGeometryData(const FaceGeometry &g);
    const FaceGeometry &geometryData() const { return m_face; }
    // The time the hands show as a screen reader says it ("10:10:30 AM"); empty before they were first set.
    QString spokenTime() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    FaceGeometry m_face;
};
