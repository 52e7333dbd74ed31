// The host's own dialog (none of the game's) that offers a finished game to
// the score server: the player's name, or Cancel for not this game.
#pragma once

#include <QInputDialog>

class QtScoreNameDialog : public QInputDialog {
public:
    // `server`: how the server is named to the player.
    QtScoreNameDialog(QWidget* owner, const QString& server);

    // OK takes only a name the server takes; otherwise the dialog stays up
    // and says why.
    void done(int result) override;

private:
    void ShowCheck(const QString& name);

    QString prompt_;
};
