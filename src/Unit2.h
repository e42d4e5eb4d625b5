#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormSet;
}

// The settings dialog: the look of the table and the clock. It opens on the
// settings in force and has no behaviour of its own; the main window reads
// the choice once it has closed with OK.
class TFormSet : public QDialog {
    Q_OBJECT

public:
    explicit TFormSet(QWidget *Owner = nullptr);
    ~TFormSet() override;

    // Selects the buttons of the settings in force.
    void ShowSettings(bool classic, bool clockOn);

    bool ClassicChosen() const;   // RadioButton1
    bool ClockChosen() const;     // RadioButton3

private:
    std::unique_ptr<Ui::TFormSet> ui;
};

// The settings dialog that exists at the moment; null between uses.
extern TFormSet *FormSet;
