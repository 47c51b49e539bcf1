/*
 * Helpers that create one Qt control under its owner, set its object name and a few defaults, and
 * hand it back for the caller to place in a layout. NamePages and FixSize act on a finished
 * window, so they run after every page and control is added.
 */
#include "forms/FormControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtMath>

QPushButton* Button(QWidget* owner, const QString& name, const QString& caption)
{
    // The owner becomes the Qt parent, so the control is deleted with it.
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    return button;
}

QLabel* Label(QWidget* owner, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, owner);
    label->setObjectName(name);
    return label;
}

QTableWidget* Grid(QWidget* owner, const QString& name, int rows, int columns)
{
    auto* grid = new QTableWidget(rows, columns, owner);
    grid->setObjectName(name);
    grid->setTabKeyNavigation(false);
    return grid;
}

QPlainTextEdit* Description(QWidget* owner, const QString& name, const QStringList& lines)
{
    auto* text = new QPlainTextEdit(lines.join(QLatin1Char('\n')), owner);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setEnabled(false);
    // Room for every line: a window grows rather than scroll a fixed text.
    const int margins = 2 * (text->frameWidth() + qCeil(text->document()->documentMargin()));
    // Example: 6 lines, line spacing 16, frame width 1 and document margin 4 give margins
    // 2*(1+4)=10 and a minimum height of 6*16+10=106.
    text->setMinimumHeight(static_cast<int>(lines.size()) * text->fontMetrics().lineSpacing() + margins);
    return text;
}

QCheckBox* CheckBox(QWidget* owner, const QString& name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

void NamePages(QTabWidget* pages, const QString& name)
{
    pages->setAccessibleName(name);
    for (int page = 0; page < pages->count(); ++page)
        for (QPlainTextEdit* text : pages->widget(page)->findChildren<QPlainTextEdit*>())
            if (text->isReadOnly())
                text->setAccessibleName(pages->tabText(page));
}

void FixSize(QWidget* window, QSize size)
{
    // Every page's caption stays in view: the window grows rather than scroll its tabs.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>())
        pages->setUsesScrollButtons(false);
    // expandedTo keeps the larger value in each direction: 400x400 against a layout minimum of
    // 420x380 gives 420x400. The window must already have a layout.
    window->setFixedSize(size.expandedTo(window->layout()->totalMinimumSize()));
}
