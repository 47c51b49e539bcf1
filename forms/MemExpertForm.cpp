/*
 * Builds the memory expert window: an Error Log page and a Memory Safety page inside a tab widget,
 * with a close button below them. Each page gets a vertical layout whose order of addWidget calls
 * is the top-to-bottom order. The steps run in a set order: pages are added, then NamePages names
 * them, and FixSize runs last, once the window's layout holds everything.
 */
#include "memory/MemExpert.h"

#include "forms/FormControls.h"
#include "platform/RadioGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

void TVelmoraMemExpert::BuildForm()
{
    setObjectName(QStringLiteral("VelmoraMemExpert"));
    setWindowTitle(QStringLiteral("Velmora Memory Manager - Expert Options"));
    // No minimize or maximize box is requested, only title, system menu and close box, and the
    // fixed-size hint keeps the frame from being dragged larger.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    ExpertOptionsTab = new QTabWidget(this);
    ExpertOptionsTab->setObjectName(QStringLiteral("ExpertOptionsTab"));

    // Pages are made without a parent; addTab reparents each one to the tab widget.
    ErrorLogTab = new QWidget;
    ErrorLogTab->setObjectName(QStringLiteral("ErrorLogTab"));
    ErrorLogInfo =
        new QLabel(QStringLiteral("Error log file will be created in 'Database' folder."), ErrorLogTab);
    ErrorLogInfo->setObjectName(QStringLiteral("ErrorLogInfo"));
    LogErrorKeepGroup =
        new TRadioGroup(QStringLiteral("Log error options"),
                        {QStringLiteral("Save errors to log"), QStringLiteral("Delete log on exit"),
                         QStringLiteral("Ignore errors")},
                        ErrorLogTab);
    LogErrorKeepGroup->setObjectName(QStringLiteral("LogErrorKeepGroup"));
    LogErrorKeepGroup->SetItemIndex(1);
    LogClear = Button(ErrorLogTab, "LogClear", QStringLiteral("Delete error log"));
    LogShow = Button(ErrorLogTab, "LogShow", QStringLiteral("Show error log"));
    // Each string becomes one line of the text, so these six lines set the text's minimum height.
    LogErrorDescription = Description(ErrorLogTab, "LogErrorDescription",
                                      {QStringLiteral("Because memory optimization tampers with "),
                                       QStringLiteral("such a delicate part of your computer, errors "),
                                       QStringLiteral("may sometimes occur."),
                                       QStringLiteral("Here, you can choose between various options "),
                                       QStringLiteral("about saving a description of those errors to a "),
                                       QStringLiteral("log file.")});
    auto* errorLog = new QVBoxLayout(ErrorLogTab);
    errorLog->addWidget(ErrorLogInfo);
    errorLog->addWidget(LogErrorKeepGroup);
    // The two log buttons share one row under the radio group.
    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(LogClear);
    logButtons->addWidget(LogShow);
    errorLog->addLayout(logButtons);
    errorLog->addWidget(LogErrorDescription);
    ExpertOptionsTab->addTab(ErrorLogTab, QStringLiteral("Error Log"));

    MemorySafetyTab = new QWidget;
    MemorySafetyTab->setObjectName(QStringLiteral("MemorySafetyTab"));
    SafetyMemoryLabel = new QLabel(QStringLiteral("Safety Memory Space: 1 mB"), MemorySafetyTab);
    SafetyMemoryLabel->setObjectName(QStringLiteral("SafetyMemoryLabel"));
    SafetyMemoryBar = new QSlider(Qt::Horizontal, MemorySafetyTab);
    SafetyMemoryBar->setObjectName(QStringLiteral("SafetyMemoryBar"));
    // The label's starting text matches the starting value of 1, but nothing here updates the
    // label when the bar moves.
    SafetyMemoryBar->setRange(0, 16);
    SafetyMemoryBar->setValue(1);
    SafetyMemoryLabel->setBuddy(SafetyMemoryBar); // names the bar for screen readers
    SafetyMemoryDescription =
        Description(MemorySafetyTab, "SafetyMemoryDescription",
                    {QStringLiteral("In order to optimize your memory, Velmora "),
                     QStringLiteral("performs a very quick operation of "),
                     QStringLiteral("consuming and then freeing all free space "),
                     QStringLiteral("available."), QStringLiteral("In order to allow small changes to your "),
                     QStringLiteral("memory during that time, without any chance "),
                     QStringLiteral("of error occuring, this option allows you to "),
                     QStringLiteral("choose a small amount of memory which will "),
                     QStringLiteral("not be accessed this way.")});
    auto* safety = new QVBoxLayout(MemorySafetyTab);
    safety->addWidget(SafetyMemoryLabel);
    safety->addWidget(SafetyMemoryBar);
    safety->addWidget(SafetyMemoryDescription);
    ExpertOptionsTab->addTab(MemorySafetyTab, QStringLiteral("Memory Safety"));
    // The Error Log page is shown first when the window opens.
    ExpertOptionsTab->setCurrentWidget(ErrorLogTab);
    // NamePages only walks pages already added, so it must follow both addTab calls; a page added
    // later would go unnamed.
    NamePages(ExpertOptionsTab, QStringLiteral("Expert Options"));

    HideExpertOptions = Button(this, "HideExpertOptions", QStringLiteral("Close Expert Options"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExpertOptionsTab);
    layout->addWidget(HideExpertOptions);
    // FixSize turns off the tab scroll buttons, so both captions must fit in the width, and it
    // measures the layout's minimum size, which is why it comes after the close button is added.
    FixSize(this, QSize(400, 400));
}
