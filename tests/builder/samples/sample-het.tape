# A standard-labeled HET tape: three data sets, each with HDR1/HDR2 and
# EOF1/EOF2 labels around its data, the volume closed by two tapemarks.
vol1 ORD001 HALVREN stored

# Data set 1: EBCDIC text, 50 records of 80 bytes blocked 800, stored as is.
hdr PAYROLL.MASTER job PAYJOB step STEP1 blksize 800 stored
tm
blocks 5x800 text stored
tm
eof PAYROLL.MASTER job PAYJOB step STEP1 blksize 800 stored
tm

# Data set 2: the same kind of records, every block HET zlib compressed.
hdr PAYROLL.HISTORY job PAYJOB step STEP2 blksize 8000
tm
blocks 6x8000 text
tm
eof PAYROLL.HISTORY job PAYJOB step STEP2 blksize 8000
tm

# Data set 3: one block of 150,000 bytes, split over three chunks.
hdr PAYROLL.ARCHIVE job PAYJOB step STEP3 recfm U blksize 65535 stored
tm
block 150000 text stored
tm
eof PAYROLL.ARCHIVE job PAYJOB step STEP3 recfm U blksize 65535 stored
tm
tm
