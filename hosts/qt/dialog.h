// A modal dialog built from a shared template: the same controls, numbers,
// texts, groups and default button as on the platform.
#pragma once

#include <QDialog>

#include "resources/ui_resources.h"

class QtDialog : public QDialog {
public:
    QtDialog(QWidget* owner, const DialogTemplate& dialogTemplate, int slot);

    // The control of that number, or null.
    QWidget* Item(int id) const;
    // Ends the dialog; it can end before it has even been shown.
    void End(int result);
    bool Ended() const { return ended_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape arrives as the cancel command, which ends nothing by itself.
    void reject() override;

private:
    void AddItem(const DialogItem& item, class QButtonGroup* group, int baseX, int baseY);

    struct NumberedItem {
        int id;
        QWidget* widget;
    };
    static constexpr int MOST_ITEMS = 32;
    NumberedItem items_[MOST_ITEMS];
    int itemCount_ = 0;
    bool ended_ = false;
};
