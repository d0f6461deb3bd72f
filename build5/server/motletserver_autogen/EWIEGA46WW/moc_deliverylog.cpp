/****************************************************************************
** Meta object code from reading C++ file 'deliverylog.h'
**
** Created by: The Qt Meta Object Compiler version 67 (Qt 5.15.8)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../server/deliverylog.h"
#include <QtCore/qbytearray.h>
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'deliverylog.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 67
#error "This file was generated using the moc from 5.15.8. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

// Gives DeliveryLog its place in Qt's run-time type system, as a subclass of QTextEdit. The string
// and integer tables describe the class, staticMetaObject ties them to the base class's
// meta-object, and the member functions answer casts and meta-calls from them. The class declares
// no signals, slots or properties of its own here, so calls by index are left to QTextEdit.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
struct qt_meta_stringdata_DeliveryLog_t {
    QByteArrayData data[1];
    char stringdata0[12];
};
// Each entry finds its characters by an offset from its own address, so the distance from the
// start of the table to entry idx is subtracted.
#define QT_MOC_LITERAL(idx, ofs, len) \
    Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(len, \
    qptrdiff(offsetof(qt_meta_stringdata_DeliveryLog_t, stringdata0) + ofs \
        - idx * sizeof(QByteArrayData)) \
    )
static const qt_meta_stringdata_DeliveryLog_t qt_meta_stringdata_DeliveryLog = {
    {
QT_MOC_LITERAL(0, 0, 11) // "DeliveryLog"

    },
    "DeliveryLog"
};
#undef QT_MOC_LITERAL

static const uint qt_meta_data_DeliveryLog[] = {

 // content:
       8,       // revision
       0,       // classname
       0,    0, // classinfo
       0,    0, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       0,       // signalCount

       0        // eod
};

void DeliveryLog::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    (void)_o;
    (void)_id;
    (void)_c;
    (void)_a;
}

QT_INIT_METAOBJECT const QMetaObject DeliveryLog::staticMetaObject = { {
    QMetaObject::SuperData::link<QTextEdit::staticMetaObject>(),
    qt_meta_stringdata_DeliveryLog.data,
    qt_meta_data_DeliveryLog,
    qt_static_metacall,
    nullptr,
    nullptr
} };


const QMetaObject *DeliveryLog::metaObject() const
{
    // An object may carry a dynamic meta-object of its own, which then takes precedence over the
    // static one.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *DeliveryLog::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // Compares the class name by content; other names go up to the base class.
    if (!strcmp(_clname, qt_meta_stringdata_DeliveryLog.stringdata0))
        return static_cast<void*>(this);
    return QTextEdit::qt_metacast(_clname);
}

int DeliveryLog::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base class handles its own indexes first. With no methods to add here, its result is
    // passed on unchanged.
    _id = QTextEdit::qt_metacall(_c, _id, _a);
    return _id;
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
