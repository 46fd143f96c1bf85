#pragma once

#include <QProxyStyle>

// The application's style: the one Qt would use (the platform's, or the user's -style), with the arrows of
// the menu bar's extension button drawn in code. That button shows only when the window is too narrow for its
// menus, yet the style's own picture for it is an image file whose format Qt tells by loading every image
// plugin installed: at start-up that took longer than building the menus themselves.
class ClockStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// Makes ClockStyle, over the style Qt chose, the application's style; call once, before any widget exists.
void installClockStyle();
