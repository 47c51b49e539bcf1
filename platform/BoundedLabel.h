#pragma once

#include <QLabel>

// A label for text that comes from outside (a window's title): it takes no more room than its
// window gives it. The text breaks at spaces, and anywhere in a word longer than a line; past its
// most lines the rest is shortened in the middle, where a path or an address says least. The text,
// whole, is the label's text for screen readers and, broken to the label's width, its tooltip.
class TBoundedLabel : public QLabel {
    Q_OBJECT
public:
    TBoundedLabel(const QString& text, int mostLines, QWidget* parent = nullptr);

    // The text as it is laid out: its lines, and whether they hold all of it.
    struct Laid {
        QStringList lines;
        bool whole = true;
    };
    // The lines shown at the label's width.
    const Laid& Shown() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text broken into at most `most` lines of `width` pixels.
    Laid Lines(int width, int most) const;
    int ContentWidth(int width) const;

    int mostLines_;
    mutable QString laidText_;
    mutable int laidWidth_ = -1;
    mutable Laid laid_;
};
