#include "hosts/qt/score_name_dialog.h"

#include "hosts/qt/player_name.h"

QtScoreNameDialog::QtScoreNameDialog(QWidget* owner, const QString& server)
    : QInputDialog(owner),
      prompt_(QStringLiteral("Submit this game to the score server %1 under the name\n"
                             "(asked once; Cancel: not this game):")
                  .arg(server))
{
    setWindowTitle(QStringLiteral("Vorlax 2.0 - score server"));
    setInputMode(QInputDialog::TextInput);
    setOkButtonText(QStringLiteral("Submit"));
    setLabelText(prompt_);
    connect(this, &QInputDialog::textValueChanged, this, &QtScoreNameDialog::ShowCheck);
}

void QtScoreNameDialog::ShowCheck(const QString& name)
{
    QString reason;
    if (name.isEmpty() || QtCheckPlayerName(name, &reason))
        setLabelText(prompt_);
    else
        setLabelText(prompt_ + u'\n' + reason);
}

void QtScoreNameDialog::done(int result)
{
    QString reason;
    if (result == QDialog::Accepted && !QtCheckPlayerName(textValue(), &reason)) {
        setLabelText(prompt_ + u'\n' + reason);
        return;
    }
    QInputDialog::done(result);
}
