/****************************************************************************
** Meta object code from reading C++ file 'listener.h'
**
** Created by: The Qt Meta Object Compiler version 67 (Qt 5.15.8)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../server/listener.h"
#include <QtCore/qbytearray.h>
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'listener.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 67
#error "This file was generated using the moc from 5.15.8. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

// Gives Listener its run-time type information, so that Qt can find its signals and slot by name
// or number, call them and deliver them. Two constant tables hold the names and the method
// descriptions, and staticMetaObject ties them to the QObject parent and to the dispatcher. An
// emitted signal goes through QMetaObject::activate(), while a call by number enters
// qt_metacall(), passes the QObject part first and ends in qt_static_metacall(). Both paths rest
// on one numbering, newClient 0, acceptFailed 1 and descriptorFreed 2, which the tables, the
// switch and the signal bodies must share.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
struct qt_meta_stringdata_Listener_t {
    QByteArrayData data[5];
    char stringdata0[49];
};
// Each entry stores the distance from itself to its text. The entries start the struct, so entry
// idx lies at idx * sizeof(QByteArrayData), and that much is taken off the text's offset.
#define QT_MOC_LITERAL(idx, ofs, len) \
    Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(len, \
    qptrdiff(offsetof(qt_meta_stringdata_Listener_t, stringdata0) + ofs \
        - idx * sizeof(QByteArrayData)) \
    )
// An offset is the previous offset plus that name's length and its terminating NUL: acceptFailed
// starts at 20 and has 12 characters, so descriptorFreed starts at 33. The last name ends at 48,
// and its NUL makes the 49 bytes of stringdata0.
static const qt_meta_stringdata_Listener_t qt_meta_stringdata_Listener = {
    {
QT_MOC_LITERAL(0, 0, 8), // "Listener"
QT_MOC_LITERAL(1, 9, 9), // "newClient"
QT_MOC_LITERAL(2, 19, 0), // ""
QT_MOC_LITERAL(3, 20, 12), // "acceptFailed"
QT_MOC_LITERAL(4, 33, 15) // "descriptorFreed"

    },
    "Listener\0newClient\0\0acceptFailed\0"
    "descriptorFreed"
};
#undef QT_MOC_LITERAL

// The header takes 14 numbers, so the method rows begin at index 14. Three rows of five end at 28,
// which puts the parameter entries at 29, 30 and 31, the values in the rows' third column. The
// first column is an index into the name table.
static const uint qt_meta_data_Listener[] = {

 // content:
       8,       // revision
       0,       // classname
       0,    0, // classinfo
       3,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags
       1,    0,   29,    2, 0x06 /* Public */,
       3,    0,   30,    2, 0x06 /* Public */,

 // slots: name, argc, parameters, tag, flags
       4,    0,   31,    2, 0x0a /* Public */,

 // signals: parameters
    QMetaType::Void,
    QMetaType::Void,

 // slots: parameters
    QMetaType::Void,

       0        // eod
};

void Listener::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<Listener *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->newClient(); break;
        case 1: _t->acceptFailed(); break;
        case 2: _t->descriptorFreed(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Resolves a pointer to a signal into its number, as connecting by member pointer needs.
        // Only the two signals are compared; for another pointer the result is left as the caller
        // set it.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (Listener::*)();
            if (*reinterpret_cast<_t *>(_a[1]) == static_cast<_t>(&Listener::newClient)) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (Listener::*)();
            if (*reinterpret_cast<_t *>(_a[1]) == static_cast<_t>(&Listener::acceptFailed)) {
                *result = 1;
                return;
            }
        }
    }
    (void)_a;
}

QT_INIT_METAOBJECT const QMetaObject Listener::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_Listener.data,
    qt_meta_data_Listener,
    qt_static_metacall,
    nullptr,
    nullptr
} };


const QMetaObject *Listener::metaObject() const
{
    // A dynamic meta object attached to this instance takes precedence over the static one.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *Listener::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // The comparison stops at the first NUL in stringdata0, so it sees just the class name at
    // offset 0.
    if (!strcmp(_clname, qt_meta_stringdata_Listener.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int Listener::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // QObject takes its own methods off the number first. A negative result means that it has
    // handled the call; otherwise the rest counts from Listener's first method.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 3)
            qt_static_metacall(this, _c, _id, _a);
        // Taking off Listener's three methods tells the caller the outcome: 2 runs
        // descriptorFreed() and returns -1, handled, while 3 returns 0, the first method of a
        // subclass.
        _id -= 3;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // None of the methods has an argument, so there is no type to register, which -1 reports.
        if (_id < 3)
            *reinterpret_cast<int*>(_a[0]) = -1;
        _id -= 3;
    }
    return _id;
}

// SIGNAL 0
void Listener::newClient()
{
    // The 0 is the signal's number within this class, not counting QObject's. There are no
    // arguments or return value to pass, hence the null array.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}

// SIGNAL 1
void Listener::acceptFailed()
{
    QMetaObject::activate(this, &staticMetaObject, 1, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
