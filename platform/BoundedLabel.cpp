/*
 * A word-wrapped label that never shows more than its set number of lines at its current width.
 * Lines() breaks the text with a text layout and shortens the last allowed line in the middle.
 * Shown() caches that result for the label's width and text, and painting and the tooltip both
 * read from it. The size hints ask only for room for a short elided sample, and the height follows
 * the line count at the given width.
 */
#include "platform/BoundedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

// A count of zero or less is raised to 1, so at least one line is always laid out.
TBoundedLabel::TBoundedLabel(const QString& text, int mostLines, QWidget* parent)
    : QLabel(text, parent)
    , mostLines_(std::max(1, mostLines))
{
    // Gives the label height for width.
    setWordWrap(true);
}

TBoundedLabel::Laid TBoundedLabel::Lines(int width, int most) const
{
    QString flowing = text();
    // A line separator forces a break inside one paragraph, so each newline in the text starts a
    // new line of the layout.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    Laid laid;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once `most` - 1 lines are laid, this line takes all the rest of the text. For example,
        // with `most` 2 the first line keeps its own text, and the second gets everything after
        // it, elided to `width`.
        const bool last = static_cast<int>(laid.lines.size()) == most - 1;
        QString shown = flowing.mid(line.textStart(), last ? -1 : line.textLength());
        // Forced breaks inside the tail become spaces, so the rest is shortened as one line.
        shown.replace(QChar::LineSeparator, QLatin1Char(' '));
        shown = shown.trimmed();
        if (last) {
            const QString elided = fontMetrics().elidedText(shown, Qt::ElideMiddle, width);
            // `whole` stays true when the text ran out before the last line, or when eliding
            // changed nothing.
            laid.whole = elided == shown;
            laid.lines << elided;
            break;
        }
        laid.lines << shown;
    }
    layout.endLayout();
    return laid;
}

int TBoundedLabel::ContentWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return std::max(1, width - margins.left() - margins.right());
}

const TBoundedLabel::Laid& TBoundedLabel::Shown() const
{
    const int width = ContentWidth(this->width());
    // `laidWidth_` starts at -1, so the first call always lays the text out; after that a new
    // width or new text lays it out again.
    if (laidWidth_ != width || laidText_ != text()) {
        laid_ = Lines(width, mostLines_);
        laidText_ = text();
        laidWidth_ = width;
    }
    return laid_;
}

QSize TBoundedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The narrowest useful text is one letter on each side of an ellipsis, one line high, so the
    // label never asks its window for the width of its full text.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W\u2026W")), fontMetrics().height())
        .grownBy(margins);
}

QSize TBoundedLabel::sizeHint() const
{
    return minimumSizeHint();
}

int TBoundedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // This lays the text out at the asked width instead of reading the cache, since that width may
    // differ from the current one; the line count is at least 1.
    const auto lines =
        static_cast<int>(std::max<qsizetype>(1, Lines(ContentWidth(width), mostLines_).lines.size()));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

bool TBoundedLabel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    // With the whole text shown, any tip is hidden, and returning true keeps QLabel from showing
    // one of its own.
    if (Shown().whole) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip shows the whole text in lines of the label's width, as many as its screen holds.
    const int screenLines =
        screen() != nullptr ? screen()->availableGeometry().height() / fontMetrics().lineSpacing() : 40;
    QToolTip::showText(
        static_cast<QHelpEvent*>(event)->globalPos(),
        Lines(ContentWidth(width()), std::max(1, screenLines - 2)).lines.join(QLatin1Char('\n')), this);
    return true;
}

void TBoundedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the shown lines are drawn, not the label's full text, with the alignment mirrored for
    // right-to-left layouts.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), Shown().lines.join(QLatin1Char('\n')), foregroundRole());
}
