// SPDX-License-Identifier: MIT
#ifndef PREPAREDPROCESS_H
#define PREPAREDPROCESS_H

#include <QProcess>

#include <functional>

// A process that runs a function in the child before the program starts:
// to set limits, namespaces or descriptors that only the child should get.
class PreparedProcess : public QProcess
{
public:
    void setPreparation(const std::function<void()> &preparation)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier(preparation);
#else
        this->preparation = preparation;
#endif
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override
    {
        if (preparation)
            preparation();
    }

private:
    std::function<void()> preparation;
#endif
};

#endif // PREPAREDPROCESS_H
