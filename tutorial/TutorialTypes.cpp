/*
 * Makes the tutorial's components available by calling each one's own Register.
 */
#include "tutorial/TutorialTypes.h"

#include "tutorial/GuideFinger.h"
#include "tutorial/GuideMask.h"
#include "tutorial/GuideTip.h"

void RegisterTutorialTypes()
{
    GuideFinger::Register();
    GuideTip::Register();
    GuideMask::Register();
}
