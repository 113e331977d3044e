#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include "modbusrequestbuilder.h"

class QSerialPort;
class QTimer;

namespace Ui {
class modbusAssistant;
}

// The Modbus debugging assistant: a serial terminal with its own port that sends typed text or
// hex once or cyclically and logs what goes out and comes in with byte counters, beside a form
// for Modbus RTU or TCP-framed requests of the function codes 01 to 06, 0F and 10 whose frames
// ModbusRequestBuilder makes.
class modbusAssistant : public QWidget
{
    Q_OBJECT

public:
    explicit modbusAssistant(QWidget* parent = nullptr);
    ~modbusAssistant() override;

    // Every character is a hex digit or a blank; otherwise false with the first other one's index.
    static bool isValidHexText(const QString& text, int* badIndex);
    // Hex send text to bytes: pieces between single blanks, each read in pairs from its left (a
    // last single digit is a byte of its own); a pair that is not hex gives 0x00.
    static QByteArray hexTextToBytes(const QString& text);
    // The bytes up to the first 0x00, decoded as UTF-8.
    static QString bytesToText(const QByteArray& data);

public slots:
    void refreshPortList();
    // Shows the frame of the entered fields as hex, or tells which field was refused.
    void on_btn_mbrefresh_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kSettingsPanelWidth = 160;
    // A line edit's frame and text margins on both sides, with room for the cursor.
    static constexpr int kEditMargins = 14;
    void fitToContents();

    // Slots connected by name to the form's objects; the generic names are the form's: pushButton_2
    // is the send (and stop) button, pushButton resets the counters, pushButton_5 clears the log and
    // pushButton_3 the send text; checkBox_4 is the cyclic send, groupBox_3 the send settings,
    // label_16 and label_17 the TX and RX counts, widget the port settings panel and widget_4 the
    // request form.
private slots:
    void on_cb_funccode_currentIndexChanged(int index);
    void on_radiobtn_tcp_clicked();
    void on_radiobtn_rtu_clicked();
    void on_btn_mbclear_clicked();
    void on_btn_mbcopy_clicked();
    void on_btn_mbsend_clicked();
    void on_btn_portopen_clicked();
    void on_pushButton_2_clicked();
    void on_textEdit_send_textChanged();
    void on_checkBox_sendHex_clicked();
    void on_checkBox_sendascii_clicked();
    void on_pushButton_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_3_clicked();
    void readSerialData();

private:
    void initWidgets();
    void initConnections();
    void writeSerialData(const QByteArray& data);
    void showData(const QString& text, bool received);
    void addTxCount(int n);
    void addRxCount(int n);
    void scheduleDisplay();
    // Brings the log view and the counters up to date with what has passed.
    void flushDisplay();
    // Ends a running send (single or cyclic) and gives the send controls back.
    void endSending();
    // What the user is told when the request builder refuses the text of this field.
    QString refusalText(ModbusRequestBuilder::Field field) const;
    void information(const QString& text);

    Ui::modbusAssistant* ui;
    QSerialPort* serialPort;
    bool sending = false;
    bool sendTextIsHex = true;
    bool receiving = false; // a reception is gathering a burst
    quint64 txCount = 0;
    quint64 rxCount = 0;
    struct LogEntry {
        QString text;
        QColor colour;
        bool paragraph; // a paragraph of its own, or inserted at the cursor
        qint64 timeMs;  // a log header: when the data passed (ms since the epoch); else -1
    };
    QList<LogEntry> pendingLog; // shown at the next display refresh
    QTimer* displayTimer;
    QElapsedTimer lastDisplay; // since the last redraw of the log and counters
};
