// One warning (an unused variable) and nothing else wrong: the suite's tree refuses to compile
// it (scripts.warning_fails_build).
int plantedWarning()
{
    int unused = 0;
    return 1;
}
