#pragma once

#include "SlotTable.h"

#include <QDialog>
#include <QLine>
#include <QList>
#include <QRect>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

// The Language Setting dialog: one row of check box, folder box and type box per language slot.
// It is only the controls; what O.K. and Cancel do lives in Languages, which owns the Language menu
// the dialog commits to. The window is created once and only ever hidden, because speaking and saving
// read the types and the folders of disabled slots from these controls.
class frmLanSet : public QDialog
{
    Q_OBJECT
public:
    explicit frmLanSet(QWidget *parent = nullptr);
    void setVisible(bool visible) override;

    // Places in twips from the client origin (the top left corner under the menu bar).
    static QRect chkLangSetTwips(int index);
    static QRect txtLanFolderTwips(int index);
    static QRect Combo1Twips(int index);
    static QRect Label1Twips(int group);
    static QRect Label2Twips(int group);
    static QRect cmdOKTwips();
    static QRect cmdCancelTwips();
    // The grid lines, 3 pixels wide, and the frame around the grid.
    static QList<QLine> gridLinesTwips();
    static QRect gridFrameTwips();
    static constexpr int ClientWidthTwips = 7365;
    static constexpr int ClientHeightTwips = 3825;
    static constexpr int LeftTwips = 1365;
    static constexpr int TopTwips = 3090;
    static constexpr int LineWidthPixels = 3;

    QMenuBar *menuBar = nullptr;
    QAction *mnuClose = nullptr;
    // The client area under the menu bar; every control below is its child.
    QWidget *client = nullptr;
    std::array<QCheckBox *, SlotCount> chkLangSet{};
    std::array<QLineEdit *, SlotCount> txtLanFolder{};
    std::array<QComboBox *, SlotCount> Combo1{};
    std::array<QLabel *, 3> Label1{};
    std::array<QLabel *, 3> Label2{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
