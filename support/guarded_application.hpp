// A QApplication that lets no failure cross the event loop: a failure
// thrown in a slot or handler is reported like any unhandled failure
// (trace on the console and in exception_trace.log) and ends the program
// with status 1.
#pragma once

#include <QApplication>
#include <string>

namespace support {

class guarded_application : public QApplication {
public:
    guarded_application(int& argc, char** argv, std::string program);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::string program_;
};

}  // namespace support
