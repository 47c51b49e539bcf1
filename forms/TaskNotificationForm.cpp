/*
 * Builds the task notification dialog: four text rows on top, a row of answer buttons, the repeat
 * slider, and advanced trust and repeat controls that start hidden. All are placed in a
 * four-column grid layout. GrowToTexts, created last, watches the dialog and resets its fixed size
 * when it is shown and whenever its layout asks again, so the texts keep enough room as they
 * change.
 */
#include "taskmanager/TaskNotification.h"

#include "forms/FormControls.h"
#include "platform/BoundedLabel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

namespace {

QSlider* TrackBar(QWidget* owner, const QString& name, int low, int high, int position)
{
    auto* bar = new QSlider(Qt::Horizontal, owner);
    bar->setObjectName(name);
    bar->setRange(low, high);
    bar->setValue(position);
    return bar;
}

// Holds the dialog at its own size unless its texts need more, which change with every notice: it
// grows before it is shown and whenever its controls ask for more room, never past the room its
// screen has.
class GrowToTexts : public QObject {
public:
    // The dialog is the parent, so the filter is deleted with it; installing itself on the dialog
    // is what makes it see the dialog's events.
    GrowToTexts(TForm* dialog, QSize least)
        : QObject(dialog)
        , dialog_(dialog)
        , least_(least)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Width is the larger of the least width and the layout's minimum width, capped by Room();
        // height is then the layout's height for that width, so wrapped text gets its lines.
        // Example: least 640x220, layout minimum width 700, room 1280x1000 give width 700; a
        // height-for-width of 260 gives 700x260.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            const QLayout* layout = dialog_->layout();
            const QSize room = dialog_->Room();
            const int width =
                std::min(std::max(least_.width(), layout->totalMinimumSize().width()), room.width());
            dialog_->setFixedSize(
                width,
                std::min(std::max(least_.height(), layout->totalHeightForWidth(width)), room.height()));
        }
        // Returning false lets the dialog handle the event as well.
        return false;
    }

private:
    TForm* dialog_;
    QSize least_;
};

// A text that carries a window's data: it keeps to the dialog's width in at most `lines` lines.
QLabel* WindowText(QWidget* owner, const QString& name, const QString& caption, int lines)
{
    auto* label = new TBoundedLabel(caption, lines, owner);
    label->setObjectName(name);
    return label;
}

} // namespace

void TVelmoraTaskAction::BuildForm()
{
    setObjectName(QStringLiteral("VelmoraTaskAction"));
    setWindowTitle(QStringLiteral("Velmora Task Notification"));
    // A fixed frame without a close box: the dialog is left by answering.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    DescriptionName = WindowText(this, "DescriptionName", QStringLiteral("No Task Selected"), 2);
    QFont bold = DescriptionName->font();
    bold.setBold(true);
    DescriptionName->setFont(bold);
    DescriptionChange = WindowText(this, "DescriptionChange", QStringLiteral("Description"), 2);
    DescriptionStatus = WindowText(this, "DescriptionStatus", QStringLiteral("Status"), 2);
    DescriptionTrust = WindowText(this, "DescriptionTrust", QStringLiteral("New Status"), 3);
    // The controls are created in screen order, which Tab follows.
    IgnoreNotification = Button(this, "IgnoreNotification", QStringLiteral("Allow"));
    AllowToRun = Button(this, "AllowToRun", QStringLiteral("Safe"));
    NothingNotification = Button(this, "NothingNotification", QStringLiteral("Do Nothing"));
    KillToRun = Button(this, "KillToRun", QStringLiteral("Kill"));
    SuspiciousRun = Button(this, "SuspiciousRun", QStringLiteral("Suspicious"));
    SuspendRun = Button(this, "SuspendRun", QStringLiteral("Suspend"));
    AdvancedNotification = Button(this, "AdvancedNotification", QStringLiteral(">>"));
    TimeRepeatLabel = Label(this, "TimeRepeatLabel", QStringLiteral("Repeat: Disabled"));
    // The repeat bar runs from 0 to 240 and starts at 1.
    TimeRepeatBar = TrackBar(this, QStringLiteral("TimeRepeatBar"), 0, 240, 1);
    StopTimerButton = Button(this, "StopTimerButton", QStringLiteral("Stop Repeat"));
    StopTimerButton->setEnabled(false);
    CustomTrustLabel = Label(this, "CustomTrustLabel", QStringLiteral("Automatic"));
    // The trust bar runs from -4 to 4 and starts in the middle, at 0.
    CustomTrustBar = TrackBar(this, QStringLiteral("CustomTrustBar"), -4, 4, 0);
    CustomTrustLabel->setBuddy(CustomTrustBar); // names the bar for screen readers
    TimeRepeatLabel->setBuddy(TimeRepeatBar);   // names the bar for screen readers
    UnknownRepeat =
        CheckBox(this, QStringLiteral("UnknownRepeat"), QStringLiteral("Repeat for unknown Trusts"), true);
    PositiveRepeat =
        CheckBox(this, QStringLiteral("PositiveRepeat"), QStringLiteral("Repeat for positive Trusts"), false);
    NegativeRepeat =
        CheckBox(this, QStringLiteral("NegativeRepeat"), QStringLiteral("Repeat for negative Trusts"), false);
    // These controls start hidden, and hidden widgets take no room in the layout, so the first
    // size comes from the texts, answers and repeat row.
    for (QWidget* advanced : {static_cast<QWidget*>(CustomTrustLabel), static_cast<QWidget*>(CustomTrustBar),
                              static_cast<QWidget*>(UnknownRepeat), static_cast<QWidget*>(PositiveRepeat),
                              static_cast<QWidget*>(NegativeRepeat), static_cast<QWidget*>(StopTimerButton)})
        advanced->setVisible(false);

    // Four columns: texts and button rows span all of them, while each slider takes columns 1 and
    // 2 between its label in column 0 and, for the repeat bar, the stop button in column 3.
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(2);
    layout->addWidget(DescriptionName, 0, 0, 1, 4);
    layout->addWidget(DescriptionChange, 1, 0, 1, 4);
    layout->addWidget(DescriptionStatus, 2, 0, 1, 4);
    layout->addWidget(DescriptionTrust, 3, 0, 1, 4);
    auto* answers = new QHBoxLayout;
    for (QPushButton* answer : {IgnoreNotification, AllowToRun, NothingNotification, KillToRun, SuspiciousRun,
                                SuspendRun, AdvancedNotification})
        answers->addWidget(answer);
    layout->addLayout(answers, 4, 0, 1, 4);
    layout->addWidget(TimeRepeatLabel, 5, 0);
    layout->addWidget(TimeRepeatBar, 5, 1, 1, 2);
    layout->addWidget(StopTimerButton, 5, 3);
    layout->addWidget(CustomTrustLabel, 6, 0);
    layout->addWidget(CustomTrustBar, 6, 1, 1, 2);
    auto* repeats = new QHBoxLayout;
    repeats->addWidget(UnknownRepeat);
    repeats->addWidget(PositiveRepeat);
    repeats->addWidget(NegativeRepeat);
    layout->addLayout(repeats, 7, 0, 1, 4);
    // Height to spare stays below the controls.
    layout->setRowStretch(8, 1);
    // Wrapping lets a long trust text fit column 0 by growing taller, which heightForWidth then
    // counts.
    CustomTrustLabel->setWordWrap(true);
    // Created once the layout is complete, so the first Show measures every control.
    new GrowToTexts(this, QSize(640, 220));
}
