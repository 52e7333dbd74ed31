// The top-level window of a slot: menu bar, playfield, keys, close button
// and the window system's repaint requests, all turned into messages.
#pragma once

#include <QMainWindow>
#include <QMargins>

#include <atomic>

class QMenu;
class QtPlayfield;

class QtMainWindow : public QMainWindow {
public:
    QtMainWindow(int slot, int styleFlags, int scale);
    ~QtMainWindow() override;

    QtPlayfield* Playfield() const { return playfield_; }
    int Scale() const { return scale_; }
    // The game asks for the outer size that frames its playfield on the
    // platform; frames differ here, so the client holds the playfield at its
    // factor exactly, with the menu bar above it, and the frame is the window
    // manager's.
    void SetOuterSize(int outerWidth, int outerHeight);
    QSize ClientSize() const;
    // The frame's top-left corner on the screen.
    void SetOuterPosition(int x, int y);
    // Watches the native window for exposure (call before it is shown).
    void WatchExposure();
    // Watches the menu bar's drop-downs (call once the menu is built).
    void WatchMenus();

    // The game hears MSG_KILLFOCUS once each time the window loses the
    // keyboard (deactivated, minimised, a menu, a dialog or message box).
    void KeyboardLost();
    bool HasKeyboard() const { return hasKeyboard_; }

    // F11 and Alt+Enter toggle it, Escape leaves it.
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The keys that work the window itself, which the game never hears: true
    // when the press or release was one of them.
    bool HostKeyPressed(const QKeyEvent* event);
    bool HostKeyReleased(const QKeyEvent* event);
    // Whether the keyboard is back: active, not minimised, the playfield's.
    void NoteKeyboard();
    void FitPlayfield();
    // Fullscreen, the menu bar takes no room except while it is in use.
    void RevealMenuBar();
    void HideMenuBarUnlessInUse();
    // A drop-down hid: once no other shows, the keyboard goes back to the game.
    void MenusClosed();
    // Alt and the underlined letter of one of the bar's menus.
    bool OpensAMenu(const QKeyEvent* event) const;
    void OpenMenu();
    void PostPaint();
    // A window manager frames and places the window some time after it is
    // shown: the position asked for is checked, and applied again, until the
    // shown window has held it for a few checks in a row.
    void FollowFrame();
    bool PlacementHeld() const;
    void WatchFrameUntilPlaced();

    QtPlayfield* playfield_;
    int styleFlags_;
    int scale_;
    bool sized_ = false; // the game asked for its size
    QPoint position_;    // as last asked for
    bool positioned_ = false;
    int heldChecks_ = 0;
    int frameChecks_ = 0;
    std::atomic<bool> paintPending_{false};
    QMargins followedMargins_; // the frame's margins when the frame was last put back
    bool hasKeyboard_ = false; // since the playfield last took the focus
    bool fullscreen_ = false;
    QPoint windowedAt_; // the frame's corner before fullscreen
    static constexpr int MOST_HOST_KEYS = 4;
    int hostKeysDown_[MOST_HOST_KEYS] = {}; // pressed host keys, their releases swallowed
};

// The main window that `owner` (a window, a dialog, or null for any) belongs
// to loses the keyboard to a dialog or message box about to show.
void QtMainWindowLosesKeyboard(QWidget* owner);
