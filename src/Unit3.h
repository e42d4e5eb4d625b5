#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAuthorForm;
}

// The About box: the picture, the game's name and a credit, all etched.
class TAuthorForm : public QDialog {
    Q_OBJECT

public:
    explicit TAuthorForm(QWidget *Owner = nullptr);
    ~TAuthorForm() override;

private:
    std::unique_ptr<Ui::TAuthorForm> ui;
};

// The About box created last; null until the first one opens, and again
// once that box is gone.
extern TAuthorForm *AuthorForm;
