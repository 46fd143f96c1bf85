#pragma once

#include <QString>
#include <QtGlobal>

// The main window's state record. Member names follow the clock's own vocabulary so that the handlers read
// like the events they answer. Integers are 16-bit, angles 32-bit floats.
struct NirpState
{
    QString LangFolder;
    QString CurLangType;
    QString WavPath1;
    QString WavPath2;
    QString WavPath3;
    QString TimeText;
    QString HourText;
    QString MinTens;
    QString MinOnes;
    qint16 Hour24 = 0;
    qint16 Hour12 = 0;
    float HourAngle = 0.0f;
    float MinAngle = 0.0f;
    float SecAngle = 0.0f;
    qint16 LastSecond = 0;
    qint16 TestCount = 0;
    qint16 TestLimit = 0;
    QString SavedLangFolder;
    qint16 TestAnswer = 0;
    qint16 IntervalMin = 0;
    qint16 SchedStart = 0;
    qint16 SchedEnd = 0;
    QString AlarmTime;
    qint16 AlarmCount = 0;
    qint16 FaceCenterX = 0;
    qint16 FaceCenterY = 0;
    float TwoPi = 0.0f;
};
