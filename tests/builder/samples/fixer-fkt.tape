# A small labeled FakeTape volume for the fixer demo.
vol1 FIX002
hdr DEMO.FAKETAPE job FIXJOB step STEP1
tm
blocks 6x800 text
block 32000 pattern
tm
eof DEMO.FAKETAPE job FIXJOB step STEP1
tm
tm
