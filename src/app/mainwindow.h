#pragma once

#include "linestate.h"
#include "portmap.h"
#include "registertables.h"
#include "serialsession.h"

#include <QMainWindow>
#include <QTimer>

#include <array>

class HelpWindow;
class Prompter;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

// The tool's working window: menus, toolbar, status bar, the tabbed pages,
// the drive line and the timers that carry all traffic with the drive.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(SerialPort& port, Prompter& prompter, PortMap ports, QString helpPath,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: tables, COM1, timers. Run once after construction.
    void Form_Load();

    void Exit_Click();
    void Description_Click();

    SerialSession& session() { return m_session; }
    LineState& line() { return m_line; }
    RegisterTables& tables() { return m_tables; }
    // Timer1 .. Timer5.
    QTimer& timer(int number) { return m_timers[static_cast<std::size_t>(number - 1)]; }
    // Panels 1 .. 5 of StatusBar1.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

signals:
    // Exit was chosen: everything is closed and the program should end now.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildTabs();
    void buildTimers();
    void showPortSelection(int openPort);

    LineState m_line;
    RegisterTables m_tables;
    SerialSession m_session;
    Prompter& m_prompter;
    QString m_helpPath;
    std::array<QTimer, 5> m_timers;
    std::array<QLabel*, 5> m_panels{};
    QAction* m_com1 = nullptr;
    QAction* m_com2 = nullptr;
    QTabWidget* m_tabs = nullptr;
    HelpWindow* m_help = nullptr;
    bool m_ended = false;
};
