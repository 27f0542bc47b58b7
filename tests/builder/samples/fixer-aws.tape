# A small labeled AWSTAPE volume for the fixer demo. Block 7 is split over
# three chunks, so a chain can be broken inside it.
vol1 FIX001
hdr DEMO.DATA job FIXJOB step STEP1
tm
blocks 4x800 text
block 150000 pattern
tm
eof DEMO.DATA job FIXJOB step STEP1
tm
tm
