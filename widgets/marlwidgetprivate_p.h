#pragma once

class QObject;

// Root of the private parts of the widget set's classes. Each level of a
// class hierarchy owns its own private part (a derived class adds a second
// one instead of extending its base's); private parts are deleted only
// through this virtual destructor and never delete toolkit children.
class CMarlWidgetPrivate
{
public:
    explicit CMarlWidgetPrivate(QObject *owner) : q_ptr(owner) {}
    virtual ~CMarlWidgetPrivate() = default;

    CMarlWidgetPrivate(const CMarlWidgetPrivate &) = delete;
    CMarlWidgetPrivate &operator=(const CMarlWidgetPrivate &) = delete;

    // The public object that owns this part.
    QObject *owner() const { return q_ptr; }

protected:
    QObject *const q_ptr;
};
