#pragma once

#include <QWidget>

class TkStoredTestFileData;

// Document window for one test file. Loaded hidden; a slot is free while its
// Tag is empty.
class TripTestDataView : public QWidget
{
    Q_OBJECT

public:
    explicit TripTestDataView(QWidget *parent = nullptr);

    QString Tag;
};
