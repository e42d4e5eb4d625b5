#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui {
class TAuthorForm;
}

// The About box: the picture, the game's name and a credit, all etched.
// Closed, the box stays as an empty object: it gives back its controls with
// the picture, its native window and its backing store, and is built again
// from its stored layout if it is shown once more.
class TAuthorForm : public QDialog {
    Q_OBJECT

public:
    explicit TAuthorForm(QWidget *Owner = nullptr);
    ~TAuthorForm() override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TAuthorForm> ui;   // null while the box is an empty shell
    QImage composed;   // the whole box at ratio 1, where it is painted as one picture

    void ShowPicture();
    void MakeHeard();
    bool PaintPictureOnWholePixels();
    void ComposeWhereUnscaled();
    void GiveBackWhatShowed();
};

// The About box created last; null until the first one opens, and again
// once that box is gone.
extern TAuthorForm *AuthorForm;
